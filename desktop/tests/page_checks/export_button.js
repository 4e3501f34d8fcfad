// Run in the page once the work queue shows: the "Export CSV" button of the
// work queue, through the save dialog (answered by the probe); returns what
// the page then says.
const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Export CSV');
if (!button) return { error: 'no Export CSV button' };
button.click();
const said = () => document.querySelector('.export-message')?.textContent ?? '';
for (let i = 0; i < 100 && said() === ''; i++) await new Promise((resolve) => setTimeout(resolve, 50));
return { said: said() };
