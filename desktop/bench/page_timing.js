// Run in the page by the probe (the body of an async function): times seed
// changes, search keystrokes, opening a patient from a queue row, sorting by
// a column header and roster search keystrokes in the web view, as desktop/bench/page_bench.sh
// reports them. RUNS below is replaced by the run count before the probe runs it.
//
// Each input waits a random 0–16 ms first, so that it falls at a random phase
// of the frame clock, as a user's keystroke does. For each input it records,
// in milliseconds (WebKit rounds page times to whole milliseconds):
//   script   input event to the end of the update: the input handler, the
//            engine's work and the view's DOM update (the view renders in a
//            microtask, which runs before this one);
//   layout   style and layout of the updated page, forced right after the
//            script (offsetHeight) so that they are timed alone; the page
//            would lay out before its next paint anyway;
//   frame    input event to the next animation frame callback: script,
//            layout and the wait for the frame clock;
//   painted  input event to the first task after that frame: the end of its
//            rendering update, i.e. the paint as far as the web process does
//            it there; the same end point as the Chromium page benchmark
//            (npm run bench); painted − frame is that frame's paint;
//   next     input event to the first task after the following frame:
//            anything left to the next frame (deferred rows, effects), and a
//            paint not finished in time delays that frame.
// The engine's own part comes from the page's timing marks: "panel" (the cold
// panel build of a new seed) and "shown-rows" (the row selection).
const runs = RUNS;
const wait = (ms) => new Promise((done) => setTimeout(done, ms));
const afterFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));

function setField(field, value) {
  field.value = value;
  field.dispatchEvent(new Event("input", { bubbles: true }));
}

async function time(change) {
  await afterFrame(); // settled: nothing of the previous input left
  await wait(Math.random() * 16);
  const start = performance.now();
  change();
  await null;
  const script = performance.now() - start;
  void document.body.offsetHeight;
  const layout = performance.now() - start - script;
  let frameAt = 0;
  await new Promise((done) =>
    requestAnimationFrame(() => {
      frameAt = performance.now() - start;
      setTimeout(done, 0);
    }),
  );
  const painted = performance.now() - start;
  await afterFrame();
  const next = performance.now() - start;
  return { script, layout, frame: frameAt, painted, paint: painted - frameAt, next };
}

const seedField = document.querySelector('input[type="number"]');
const search = document.querySelector('input[type="search"]');
const engineTimes = (name) => performance.getEntriesByName(name, "measure").map((m) => m.duration);
performance.clearMeasures();

const seeds = [];
for (let i = 0; i < runs; i++) seeds.push(await time(() => setField(seedField, String(7919 * (i + 11)))));
const panels = engineTimes("panel");
const seedSelections = engineTimes("shown-rows");
performance.clearMeasures();

const keystrokes = [];
const word = "chen";
for (let i = 0; i < runs; i++) {
  const text = word.slice(0, (i % word.length) + 1);
  keystrokes.push(await time(() => setField(search, text)));
}
const keySelections = engineTimes("shown-rows");
setField(search, "");
await afterFrame();
await afterFrame();

const escape = () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
const patients = [];
for (let i = 0; i < runs; i++) {
  const name = document.querySelectorAll("main tbody tr .patient-name")[i % 10];
  patients.push(await time(() => name.click()));
  escape();
  await afterFrame();
  await afterFrame();
}
// A header sorts, then the next one; each click a new order of the whole choice.
performance.clearMeasures();
const sorts = [];
const sortButtons = [...document.querySelectorAll(".queue-table thead .sort-button")];
for (let i = 0; i < runs; i++) sorts.push(await time(() => sortButtons[i % sortButtons.length].click()));
const sortSelections = engineTimes("shown-rows");
[...document.querySelectorAll("nav button")].find((b) => b.textContent.startsWith("Panel roster")).click();
await afterFrame();
await afterFrame();
const rosterSearch = document.querySelector('input[type="search"]');
const rosterKeystrokes = [];
const spoken = "ana ri";
for (let i = 0; i < runs; i++) {
  const text = spoken.slice(0, (i % spoken.length) + 1);
  rosterKeystrokes.push(await time(() => setField(rosterSearch, text)));
}
return { seeds, keystrokes, panels, seedSelections, keySelections, patients, sorts, sortSelections, rosterKeystrokes };
