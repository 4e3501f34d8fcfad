// Run in the page once the work queue shows: a note typed for the first row
// and not recorded, then the second row opened. The page asks first; kept,
// the note is still the first row's; discarded, neither row's form shows it.
const wait = async (find, what) => {
  for (let i = 0; i < 100; i++) {
    const found = find();
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no ${what}`);
};
const pause = () => new Promise((resolve) => setTimeout(resolve, 50));
const rows = document.querySelectorAll('main tbody tr');
const heading = () => document.querySelector('.details-panel h2')?.textContent ?? '';
const note = () => document.querySelector('.outreach-form textarea');
const question = () => document.querySelector('[role="alertdialog"]');
const answer = (text) => [...question().querySelectorAll('button')].find((b) => b.textContent === text).click();

rows[0].click();
const typed = await wait(note, 'note field');
typed.value = 'called, no answer';
typed.dispatchEvent(new Event('input', { bubbles: true }));
await pause();

rows[1].click();
const asked = (await wait(question, 'question')).querySelector('p').textContent;
const stillOpen = heading();
answer('Keep editing');
await wait(() => !question(), 'question gone');
const kept = note().value;

rows[1].click();
await wait(question, 'second question');
answer('Discard');
await wait(() => heading() !== stillOpen && note(), 'second row');
const otherNote = note().value;
const otherRow = heading();

rows[0].click();
await wait(() => heading() === stillOpen && note(), 'first row again');
const backNote = note().value;
return {
  asked,
  stillOpen,
  kept,
  otherRow,
  otherNote,
  backNote,
  recorded: document.querySelectorAll('.outreach-history li, main .outreach-line').length,
};
