// Run in the page once the work queue shows: a refused window-changing call,
// an allowed application-information call, and a text with quotes, a
// backslash and line separators that must come back as it went.
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: error?.message ?? String(error) }));
return {
  setTitle: await settle(window.__TAVRIN__.invoke('plugin:window|set_title', { value: 'x' })),
  appName: await settle(window.__TAVRIN__.invoke('plugin:app|name', {})),
  shellExecute: await settle(window.__TAVRIN__.invoke('plugin:shell|execute', { program: 'sh' })),
  textIntact: await window.__TAVRIN__.invoke('plugin:path|basename', { path: "/a/O'Brien \\ \"x\"\u2028\u2029\n.txt" }).then(
    (name) => name === "O'Brien \\ \"x\"\u2028\u2029\n.txt",
  ),
};
