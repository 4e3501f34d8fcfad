// Run in the page once the work queue shows: chooses "Needs action", records
// a scheduled appointment for its first row through the details panel, and
// reports the row, the count line before and after, once the row has left.
// The test writes the appointment's date in place of APPOINTMENT.
const wait = async (find, what) => {
  for (let i = 0; i < 100; i++) {
    const found = find();
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no ${what}`);
};
const count = () => document.querySelector('.count-line')?.textContent ?? '';
const status = document.querySelector('select[aria-label="Status"]');
status.value = 'needs_action';
status.dispatchEvent(new Event('change', { bubbles: true }));
await new Promise((resolve) => setTimeout(resolve, 100));
const before = count();
const row = document.querySelector('main tbody tr');
const rowId = row.dataset.rowId;
row.click();
const form = await wait(() => document.querySelector('.outreach-form'), 'outreach form');
const kind = form.querySelector('select');
kind.value = 'scheduled';
kind.dispatchEvent(new Event('change', { bubbles: true }));
const date = await wait(() => form.querySelector('input[placeholder="YYYY-MM-DD"]'), 'date field');
date.value = APPOINTMENT;
date.dispatchEvent(new Event('input', { bubbles: true }));
await new Promise((resolve) => setTimeout(resolve, 50));
form.querySelector('button[type="submit"]').click();
await wait(() => !document.querySelector(`main tr[data-row-id="${CSS.escape(rowId)}"]`), 'row leaving');
return { rowId, before, after: count(), gone: true };
