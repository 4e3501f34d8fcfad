// Run in the page at tavrin://APP/index.html: a call from there settles.
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: error?.message ?? String(error) }));
const inTime = (promise) =>
  Promise.race([settle(promise), new Promise((resolve) => setTimeout(() => resolve('still pending'), 5000))]);
return {
  location: location.href,
  hasBridge: Boolean(window.__TAVRIN__),
  appName: window.__TAVRIN__ ? await inTime(window.__TAVRIN__.invoke('plugin:app|name', {})) : null,
};
