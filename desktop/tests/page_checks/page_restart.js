// Before the web process is killed: a seed other than the first, kept as the
// view's state once the page has had a moment to save it.
const field = document.querySelector('.seed-field');
field.value = '42';
field.dispatchEvent(new Event('input', { bubbles: true }));
await new Promise((done) => setTimeout(done, 1000));
return { seed: field.value, countLine: document.querySelector('.count-line')?.textContent ?? null };
