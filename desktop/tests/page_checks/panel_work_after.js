// Run in the page of a second start on the same profile: the imported panel
// is still the one shown, and MRN 300040's breast-screening row still shows
// the step recorded before; its mailing is exported and its letter marked sent.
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
const chosen = choice.options[choice.selectedIndex].textContent;
// The row still needs action ("Contacted" handles nothing): its mailing is
// saved, and "Mark letter sent" records the letter for its gap rows.
const status = document.querySelector('select[aria-label="Status"]');
status.value = 'needs_action';
status.dispatchEvent(new Event('change', { bubbles: true }));
await until(() => document.querySelector('main tr[data-row-id="p-0040-BREAST"]') && status.value === 'needs_action', 'needs action');
const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent === text);
button('Export for mailing').click();
const mailed = await until(
  () => document.querySelector('.mailing-status [role="status"]')?.textContent || null,
  'the mailing export',
);
(await until(() => [...document.querySelectorAll('button')].find((b) => b.textContent.startsWith('Mark letter sent')), 'mark')).click();
(await until(() => [...document.querySelectorAll('button')].find((b) => /^Record \d+ letters? sent$/.test(b.textContent)), 'record')).click();
const marked = await until(
  () => /^Recorded/.test(document.querySelector('.mailing-status [role="status"]')?.textContent ?? '') &&
    document.querySelector('.mailing-status [role="status"]').textContent,
  'letters recorded',
);
const lineAfter = await until(
  () => {
    const text = document.querySelector('main tr[data-row-id="p-0040-BREAST"] .outreach-line')?.textContent;
    return text && text !== 'Contacted' && text;
  },
  'queue line after the letters',
);
// The name opens the patient with every one of their rows.
document.querySelector('main tr[data-row-id="p-0040-BREAST"] .patient-name').click();
const patientTitle = await until(() => document.querySelector('.patient-view h1')?.textContent, 'patient view');
const patientRows = [...document.querySelectorAll('.patient-view tbody tr')].map((tr) => tr.dataset.rowId).sort();
return { line, chosen, searchKept, mailed, marked, lineAfter, patientTitle, patientRows };
