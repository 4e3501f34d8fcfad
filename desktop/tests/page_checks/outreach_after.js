// Run in the page of a second start on the same profile: the step recorded
// before shows under the first row's status chip and in its details.
const wait = async (find, what) => {
  for (let i = 0; i < 100; i++) {
    const found = find();
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no ${what}`);
};
const row = document.querySelector('main tbody tr');
const line = await wait(() => row.querySelector('.outreach-line')?.textContent, 'queue line');
row.click();
const latest = await wait(() => document.querySelector('.outreach-history .outreach-entry'), 'history');
return { rowId: row.dataset.rowId, line, history: latest.textContent };
