// Run in the page once the work queue shows: calls the host must refuse, each
// of which has to settle in time, and a plain call after them to show the
// host still answers.
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: error?.message ?? String(error) }));
const inTime = (promise) =>
  Promise.race([settle(promise), new Promise((resolve) => setTimeout(() => resolve('still pending'), 5000))]);
const invoke = window.__TAVRIN__.invoke;

const nest = (levels) => {
  let value = 1;
  for (let i = 0; i < levels; i += 1) value = { a: value };
  return value;
};
return {
  // deep enough for the host to refuse, and deep enough to exhaust the page's own serializer
  deep: await inTime(invoke('plugin:app|name', { deep: nest(1000) })),
  veryDeep: await inTime(invoke('plugin:app|name', { deep: nest(100000) })),
  numberName: await inTime(invoke(42, {})),
  nullName: await inTime(invoke(null, {})),
  objectName: await inTime(invoke({ toString: () => 'plugin:app|name' }, {})),
  surrogateName: await inTime(invoke('plugin:app|\uD800', {})),
  surrogateKey: await inTime(invoke('plugin:app|name', { '\uDC00': 1 })),
  surrogateValue: await inTime(invoke('plugin:app|name', { x: ['\uD800'] })),
  nulAddress: await inTime(invoke('plugin:shell|open', { path: 'https://a\u0000.evil.example' })),
  realAddress: await inTime(invoke('plugin:shell|open', { path: 'https://example.org/real' })),
  afterwards: await inTime(invoke('plugin:app|name', {})),
};
