// After the web process was killed and the window loaded the page again: its
// notice, and the view as it was kept.
return {
  notice: document.querySelector('.page-notice span')?.textContent ?? null,
  seed: document.querySelector('.seed-field')?.value ?? null,
  queueRows: document.querySelectorAll('main table tbody tr').length,
};
