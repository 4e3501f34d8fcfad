// Run in the page once the work queue shows (FOREIGN_ORIGIN is put in by the
// test): the page's own blob download, answered in the save dialog by the
// probe; a data: download, which has no origin; and a link to another
// origin's attachment, focused for the probe's key to follow as a user would.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const download = (href, name) => {
  const link = document.createElement('a');
  link.href = href;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
};
download(URL.createObjectURL(new Blob(['seed,rows\r\n0,3602\r\n'], { type: 'text/csv' })), 'queue.csv');
await sleep(1500);
download('data:text/csv,data%2C1', 'data.csv');
await sleep(500);
window.__probeMark = 'still here';
const foreign = document.createElement('a');
foreign.href = 'FOREIGN_ORIGIN/report.csv';
foreign.textContent = 'report';
document.body.append(foreign);
foreign.focus();
return document.activeElement === foreign;
