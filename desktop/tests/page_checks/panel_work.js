// Run in the page once the work queue shows: imports the export the probe's
// open dialog answers with through the window's own controls, shows the
// panel, finds MRN 300040's breast-screening row, opens its details and
// records a step for it. Reports what it saw, and the page's local storage.
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (find, what) => {
  for (let i = 0; i < 400; i++) {
    const found = find();
    if (found) return found;
    await wait(50);
  }
  throw new Error(`no ${what}`);
};
const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent === text);
(await until(() => button('Import panel…'), 'import entry')).click();
(await until(() => button('Choose a folder…'), 'folder button')).click();
(await until(() => button('Show the panel'), 'summary')).click();
await until(() => / as of /.test(document.querySelector('.count-line')?.textContent ?? ''), 'imported queue');
const search = document.querySelector('input[type="search"]');
search.value = '300040';
search.dispatchEvent(new Event('input', { bubbles: true }));
const site = document.querySelector('select[aria-label="Cancer site"]');
site.value = 'BREAST';
site.dispatchEvent(new Event('change', { bubbles: true }));
const row = await until(() => document.querySelector('main tr[data-row-id="p-0040-BREAST"]'), 'the row');
const chip = row.querySelector('.chip').textContent;
row.click();
const record = await until(() => document.querySelector('section[aria-label="Record"]')?.innerText, 'record facts');
const form = await until(() => document.querySelector('.outreach-form'), 'outreach form');
const kind = form.querySelector('select');
kind.value = 'contacted';
kind.dispatchEvent(new Event('change', { bubbles: true }));
await wait(50);
form.querySelector('button[type="submit"]').click();
const said = await until(() => form.querySelector('[role="status"]')?.textContent || null, 'answer');
const line = await until(
  () => document.querySelector('main tr[data-row-id="p-0040-BREAST"] .outreach-line')?.textContent,
  'queue line',
);
// The queue's export: every row of the choice, written by the host.
button('Export CSV').click();
const exported = await until(
  () => [...document.querySelectorAll('.export-message')].find((m) => m.textContent.startsWith('Exported'))?.textContent,
  'export',
);
const choice = [...document.querySelector('select[aria-label="Panel"]').options].map((o) => o.textContent);
const storage = JSON.stringify({ ...localStorage });
return {
  chip,
  source: /clinic\/Observation\.ndjson line 123/.test(record),
  mammogram: /2023-04-17/.test(record),
  said,
  line,
  choice,
  storageHasPatient: /Jensen|Reese|300040|p-0040/.test(storage),
  exported,
};
