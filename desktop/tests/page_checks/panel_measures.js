// Run in the page of a start with an imported panel shown: opens Measures
// for 2025 and follows every population count of every measure to the work queue,
// reading there how many rows it shows and the note above the filters; then
// "Show every patient" and the open gaps of breast screening.
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (find, what) => {
  for (let i = 0; i < 400; i++) {
    const found = find();
    if (found) return found;
    await wait(50);
  }
  throw new Error(`no ${what}`);
};
const nav = (start) => [...document.querySelectorAll('nav button')].find((b) => b.textContent.startsWith(start));
const countLine = () => document.querySelector('.count-line')?.textContent ?? '';
// The rows the count line says once the host's next answer is drawn.
const answers = () => performance.getEntriesByName('imported-rows').length;
const shownRows = async (answered) => {
  await until(() => answers() > answered, 'the host\'s rows');
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  return Number(/([\d,]+) rows? shown/.exec(countLine())[1].replace(/,/g, ''));
};
await until(() => / as of /.test(countLine()), 'imported queue');
// The export's data end in 2025: its measures are of that year, which the
// view keeps while the panel is shown.
nav('Measures').click();
const year = await until(() => document.querySelector('.measure-year input'), 'year field');
year.value = '2025';
year.dispatchEvent(new Event('change', { bubbles: true }));
await until(() => /^Measurement period 2025-01-01/.test(countLine()), 'the measures of 2025');
const followed = [];
for (let m = 0; m < 4; m++) {
  for (let g = 0; g < 4; g++) {
    nav('Measures').click();
    await until(() => /^Measurement period 2025-01-01/.test(countLine()), 'the measures of 2025 again');
    const row = await until(() => document.querySelectorAll('.measures-table tbody tr')[m], 'measures row');
    const link = row.querySelectorAll('.count-link')[g];
    const count = Number(link.textContent.replace(/,/g, ''));
    const answered = answers();
    link.click();
    const rows = await shownRows(answered);
    const note = await until(() => document.querySelector('.population-note span')?.textContent, 'population note');
    const siteChoice = document.querySelector('select[aria-label="Cancer site"]').value;
    const rowSites = [...document.querySelectorAll('main tbody tr td:nth-child(2) .cell-detail')].map((c) => c.textContent);
    followed.push({ count, rows, note, siteChoice, oneSite: rowSites.every((s) => s === siteChoice) });
  }
}
const answered = answers();
document.querySelector('.population-note button').click();
const everyPatient = await shownRows(answered);
const noteGone = document.querySelector('.population-note') === null;
return { followed, everyPatient, noteGone };
