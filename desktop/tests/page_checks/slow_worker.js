// Run in the page once the work queue shows, each job of the host's worker
// held back (--worker-delay-ms): while a slow command is pending a window
// command is answered at once; then the slow one settles with its value. The
// frames the page drew meanwhile are reported as a figure: the page's own
// process draws them even while the window's thread is held.
const bridge = window.__TAVRIN__;
const started = performance.now();
let slowMs = null;
const slow = bridge.invoke('panel_list', {}).then(
  (value) => ({ value }),
  (error) => ({ error: error?.message ?? String(error) }),
);
slow.then(() => (slowMs = performance.now() - started));
let frames = 0;
const drawing = new Promise((resolve) => {
  const tick = () => {
    if (slowMs !== null) return resolve();
    frames += 1;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});
const windowTitle = await bridge.invoke('plugin:window|title', {});
const titleMs = performance.now() - started;
const titleBeforeSlow = slowMs === null;
const slowReply = await slow;
await drawing;
return {
  slow: slowReply,
  windowTitle,
  titleBeforeSlow,
  titleAtOnce: titleMs < 1000,
  figures: { frames, titleMs: Math.round(titleMs), slowMs: Math.round(slowMs) },
};
