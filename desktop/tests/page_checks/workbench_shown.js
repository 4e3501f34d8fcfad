// Run in the page once the work queue shows: what the screenshot should show.
return {
  countLine: document.querySelector('.count-line')?.textContent ?? null,
  queueRows: document.querySelectorAll('main table tbody tr').length,
};
