// Run in the page once the work queue shows: the work queue's export through
// the save dialog (answered by the probe), a refused file name and text
// with a lone surrogate, which has no UTF-8 form.
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: error?.message ?? String(error) }));
return {
  exported: await settle(window.__TAVRIN__.invoke('export_save_csv', { suggestedName: 'x.csv', contents: 'a,b\r\n1,2\r\n' })),
  badName: await settle(window.__TAVRIN__.invoke('export_save_csv', { suggestedName: '../x.csv', contents: 'a' })),
  loneSurrogate: await settle(window.__TAVRIN__.invoke('export_save_csv', { suggestedName: 'y.csv', contents: 'a\ud800' })),
};
