// Run in the page once the work queue shows: the work queue's export through
// the save dialog (answered by the probe), and a refused file name.
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: String(error) }));
return {
  exported: await settle(window.__TAVRIN__.invoke('export_save_csv', { suggestedName: 'x.csv', contents: 'a,b\r\n1,2\r\n' })),
  badName: await settle(window.__TAVRIN__.invoke('export_save_csv', { suggestedName: '../x.csv', contents: 'a' })),
};
