// Run in the page once the work queue shows: records a scheduling step for the
// first row through its details panel, as a coordinator would.
const wait = async (find, what) => {
  for (let i = 0; i < 100; i++) {
    const found = find();
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no ${what}`);
};
const row = document.querySelector('main tbody tr');
row.click();
const form = await wait(() => document.querySelector('.outreach-form'), 'outreach form');
const kind = form.querySelector('select');
kind.value = 'scheduled';
kind.dispatchEvent(new Event('change', { bubbles: true }));
const date = await wait(() => form.querySelector('input[placeholder="YYYY-MM-DD"]'), 'date field');
// An appointment 30 days ahead in local time, as the test script reckons it too.
const ahead = new Date();
ahead.setDate(ahead.getDate() + 30);
const pad = (n) => String(n).padStart(2, '0');
date.value = `${ahead.getFullYear()}-${pad(ahead.getMonth() + 1)}-${pad(ahead.getDate())}`;
date.dispatchEvent(new Event('input', { bubbles: true }));
await new Promise((resolve) => setTimeout(resolve, 50));
const note = form.querySelector('textarea');
note.value = 'mammogram booked by phone';
note.dispatchEvent(new Event('input', { bubbles: true }));
// The form draws each entry before the next, as between a user's key presses.
await new Promise((resolve) => setTimeout(resolve, 50));
form.querySelector('button[type="submit"]').click();
const said = await wait(() => form.querySelector('[role="status"]')?.textContent || null, 'answer');
const line = await wait(() => row.querySelector('.outreach-line')?.textContent, 'queue line');
return { rowId: row.dataset.rowId, said, line };
