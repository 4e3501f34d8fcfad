// Run in the page once the work queue shows: what the screenshot should show.
// Rows out of view are drawn in the frame after the first, so this waits two
// frames before counting them.
await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0))));
return {
  countLine: document.querySelector('.count-line')?.textContent ?? null,
  queueRows: document.querySelectorAll('main table tbody tr').length,
};
