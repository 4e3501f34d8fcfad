// Run in the page of a later start: reports, under "Needs action" and under
// "Scheduled", the line under the status chip of the row the test writes in
// place of ROW_ID, or null where the row is not listed.
const wait = async (find, what) => {
  for (let i = 0; i < 100; i++) {
    const found = find();
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no ${what}`);
};
const status = document.querySelector('select[aria-label="Status"]');
const lineIn = async (choice) => {
  status.value = choice;
  status.dispatchEvent(new Event('change', { bubbles: true }));
  await new Promise((resolve) => setTimeout(resolve, 150));
  const row = document.querySelector(`main tr[data-row-id="${CSS.escape(ROW_ID)}"]`);
  return row ? (row.querySelector('.outreach-line')?.textContent ?? '') : null;
};
await wait(() => document.querySelector('main tbody tr'), 'rows');
// The host's log is read after the page shows: give it a moment.
await new Promise((resolve) => setTimeout(resolve, 300));
// "Needs action" last: the next start shows the choice kept, and the probe
// waits for rows, which "Scheduled" may not have then.
const scheduled = await lineIn('scheduled');
return { needsAction: await lineIn('needs_action'), scheduled };
