// Run in the page of a second start on the same profile: the imported panel
// is still the one shown, and MRN 300040's breast-screening row still shows
// the step recorded before.
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (find, what) => {
  for (let i = 0; i < 400; i++) {
    const found = find();
    if (found) return found;
    await wait(50);
  }
  throw new Error(`no ${what}`);
};
await until(() => / as of /.test(document.querySelector('.count-line')?.textContent ?? ''), 'imported queue');
const search = document.querySelector('input[type="search"]');
const searchKept = search.value;
search.value = '300040';
search.dispatchEvent(new Event('input', { bubbles: true }));
const line = await until(
  () => document.querySelector('main tr[data-row-id="p-0040-BREAST"] .outreach-line')?.textContent,
  'queue line',
);
const choice = document.querySelector('select[aria-label="Panel"]');
return { line, chosen: choice.options[choice.selectedIndex].textContent, searchKept };
