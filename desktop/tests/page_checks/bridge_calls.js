// Run in the page once the work queue shows: a refused window-changing call
// and an allowed application-information call through the bridge.
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: String(error) }));
return {
  setTitle: await settle(window.__TAVRIN__.invoke('plugin:window|set_title', { value: 'x' })),
  appName: await settle(window.__TAVRIN__.invoke('plugin:app|name', {})),
  shellExecute: await settle(window.__TAVRIN__.invoke('plugin:shell|execute', { program: 'sh' })),
};
