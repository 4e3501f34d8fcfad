// Run in the page by the probe (the body of an async function): times, on an
// imported panel, a search keystroke, switching from the synthetic panel to
// it, opening a row's details and opening the Measures view, each from the
// input to the first task after the frame that shows the answer, as
// desktop/bench/imported_bench.sh reports them. The panel is imported first
// through the window's own controls. RUNS is replaced by the run count.
const runs = RUNS;
const wait = (ms) => new Promise((done) => setTimeout(done, ms));
const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
const until = async (find, what, tries = 2400) => {
  for (let i = 0; i < tries; i++) {
    const found = find();
    if (found) return found;
    await wait(25);
  }
  throw new Error(`no ${what}`);
};
const button = (text) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);

// The input, then every frame until the page shows what was asked; painted is
// the first task after that frame.
async function time(change, shown) {
  await frame();
  await wait(Math.random() * 16);
  const start = performance.now();
  change();
  for (;;) {
    await new Promise((done) => requestAnimationFrame(done));
    if (shown()) break;
  }
  await wait(0);
  return performance.now() - start;
}

(await until(() => button("Import panel…"), "import entry")).click();
(await until(() => button("Choose a folder…"), "folder button")).click();
const importStart = performance.now();
(await until(() => button("Show the panel"), "summary", 12000)).click();
const imported = performance.now() - importStart;
await until(() => / as of /.test(document.querySelector(".count-line")?.textContent ?? ""), "imported queue");
const choice = document.querySelector('select[aria-label="Panel"]');
const importedId = choice.value;
const countLine = () => document.querySelector(".count-line")?.textContent ?? "";

const keystrokes = [];
const word = "chen";
for (let i = 0; i < runs; i++) {
  const search = document.querySelector('input[type="search"]');
  const text = word.slice(0, (i % word.length) + 1);
  // Shown once the host's answer (the page's "imported-rows" mark) has been drawn.
  const answers = performance.getEntriesByName("imported-rows").length;
  keystrokes.push(
    await time(
      () => {
        search.value = text;
        search.dispatchEvent(new Event("input", { bubbles: true }));
      },
      () => performance.getEntriesByName("imported-rows").length > answers,
    ),
  );
  await wait(100);
}
const search = document.querySelector('input[type="search"]');
search.value = "";
search.dispatchEvent(new Event("input", { bubbles: true }));
await wait(300);

const details = [];
for (let i = 0; i < runs; i++) {
  const rows = document.querySelectorAll("main tbody tr");
  const row = rows[i % 10];
  details.push(
    await time(
      () => row.click(),
      () => document.querySelector('.details-panel section[aria-label="Record"]') !== null,
    ),
  );
  document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  await wait(150);
}

const switches = [];
const pick = (value) => {
  const select = document.querySelector('select[aria-label="Panel"]');
  select.value = value;
  select.dispatchEvent(new Event("change", { bubbles: true }));
};
for (let i = 0; i < runs; i++) {
  pick("synthetic");
  await until(() => document.querySelector('input[type="number"]'), "synthetic panel");
  await wait(150);
  switches.push(await time(() => pick(importedId), () => / as of /.test(countLine())));
  await wait(150);
}

const measures = [];
for (let i = 0; i < runs; i++) {
  const nav = [...document.querySelectorAll("nav button")];
  measures.push(
    await time(
      () => nav.find((b) => b.textContent.startsWith("Measures")).click(),
      () => document.querySelector(".measures-table tbody tr") !== null,
    ),
  );
  nav.find((b) => b.textContent.startsWith("Work queue")).click();
  await wait(200);
}
return { imported, keystrokes, details, switches, measures };
