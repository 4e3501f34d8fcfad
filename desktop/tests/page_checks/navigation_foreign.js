// Run in the page once the work queue shows (FOREIGN_ORIGIN is put in by the
// test): script, a form, a refresh and a script's click try to take the window
// to another origin; the workbench stays.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
window.__probeMark = 'still here';
location = 'FOREIGN_ORIGIN/assigned';
await sleep(500);
const form = document.createElement('form');
form.method = 'post';
form.action = 'FOREIGN_ORIGIN/form';
document.body.append(form);
form.submit();
await sleep(500);
const refresh = document.createElement('meta');
refresh.httpEquiv = 'refresh';
refresh.content = '0;url=FOREIGN_ORIGIN/refresh';
document.head.append(refresh);
await sleep(1000);
const link = document.createElement('a');
link.href = 'FOREIGN_ORIGIN/clicked';
document.body.append(link);
link.click(); // a script's click, not the user's
await sleep(500);
return 'tried';
