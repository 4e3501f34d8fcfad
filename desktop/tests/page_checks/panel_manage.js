// Run in the page of a start with an imported panel shown: renames it, then
// removes it through the sidebar's entries and their questions. Reports the
// panel choice after each step and what the page shows once it is removed.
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
const chosen = () => {
  const choice = document.querySelector('select[aria-label="Panel"]');
  return choice ? choice.options[choice.selectedIndex].textContent : null;
};
await until(() => / as of /.test(document.querySelector('.count-line')?.textContent ?? ''), 'imported queue');
(await until(() => button('Rename panel…'), 'rename entry')).click();
const name = await until(() => document.querySelector('dialog input[type="text"]'), 'name field');
name.value = 'North clinic';
name.dispatchEvent(new Event('input', { bubbles: true }));
await wait(50);
button('Rename').click();
const renamed = await until(() => (/^North clinic · /.test(chosen() ?? '') ? chosen() : null), 'renamed choice');
(await until(() => button('Remove panel…'), 'remove entry')).click();
const question = (await until(() => document.querySelector('dialog[open] p'), 'question')).textContent;
button('Remove panel').click();
await until(() => document.querySelector('input[type="number"]'), 'the synthetic panel');
await wait(200);
return {
  renamed,
  question,
  choiceAfter: document.querySelector('select[aria-label="Panel"]') === null,
  count: document.querySelector('.count-line')?.textContent,
};
