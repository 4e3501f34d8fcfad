// Run in the page once the work queue shows: the page's script file opened as
// a same-origin document in a frame runs nothing, while the page itself still
// uses that script, its style sheet and the engine module.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const script = document.querySelector('script[type=module]');
const frame = document.createElement('iframe');
frame.src = new URL(script.src).pathname;
const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
document.body.append(frame);
await Promise.race([loaded, sleep(5000)]);

let evaluated;
try {
  evaluated = frame.contentWindow.eval('1') === 1 ? 'ran' : 'no value';
} catch (error) {
  evaluated = 'refused';
}
let injected;
try {
  const framed = frame.contentDocument;
  if (!framed) {
    injected = 'no document';
  } else {
    const element = framed.createElement('script');
    element.textContent = 'window.__injectedRan = true';
    (framed.head ?? framed.documentElement).append(element);
    await sleep(50);
    injected = frame.contentWindow.__injectedRan ? 'ran' : 'refused';
  }
} catch (error) {
  injected = 'refused';
}
frame.remove();

return {
  frame: script.src.startsWith('tavrin://app/assets/') && frame.src === script.src,
  evaluated,
  injected,
  styled: [...document.styleSheets].some((s) => s.href?.startsWith('tavrin://app/assets/') && s.cssRules.length > 0),
  engine: performance.getEntriesByName('panel', 'measure').length === 1,
  queue: document.querySelector('main table') !== null,
};
