// After the web process was killed and the window loaded the page again: its
// notice, and the view as it was kept. Rows out of view are drawn in the
// frame after the first, so this waits two frames before counting them.
await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0))));
return {
  notice: document.querySelector('.page-notice span')?.textContent ?? null,
  seed: document.querySelector('.seed-field')?.value ?? null,
  queueRows: document.querySelectorAll('main table tbody tr').length,
};
