// Prints the document's speed and size figures: a new seed (cold panel build
// in WebAssembly), a search keystroke, opening a patient from a queue row and
// a roster search keystroke, each from the event to the painted view (median of repeated runs, from page timing marks), and the
// Brotli (quality 11) size of dist/. Prints figures; asserts nothing.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { launchBrowser, openWorkbench } from "./browser.mjs";
import { startServer } from "./serve.mjs";

const dist = process.argv[2] ?? "dist";
const runs = Number(process.env.RUNS ?? 21);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

let total = 0;
for (const file of files(dist)) {
  const raw = readFileSync(file);
  const compressed = brotliCompressSync(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  total += compressed;
  console.log(
    `${file.padEnd(44)} ${String(raw.length).padStart(8)} bytes, ${String(compressed).padStart(7)} with Brotli 11`,
  );
}
console.log(`dist/ total with Brotli 11: ${total} bytes`);

const server = await startServer(dist);
const browser = await launchBrowser();
try {
  const { page, problems } = await openWorkbench(browser, server.url);
  // Runs one change inside the page and times it to the first frame after the update is painted.
  const timings = await page.evaluate(async (runs) => {
    const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const setField = (field, value) => {
      field.value = value;
      field.dispatchEvent(new Event("input", { bubbles: true }));
    };
    const time = async (name, change) => {
      performance.mark(`${name}-start`);
      change();
      await painted();
      return performance.measure(name, `${name}-start`).duration;
    };
    const seedField = document.querySelector('input[type="number"]');
    const search = document.querySelector('input[type="search"]');
    const seeds = [];
    for (let i = 0; i < runs; i++) {
      seeds.push(await time("new-seed", () => setField(seedField, String(7919 * (i + 11)))));
    }
    const keystrokes = [];
    const word = "chen";
    for (let i = 0; i < runs; i++) {
      const text = word.slice(0, (i % word.length) + 1);
      keystrokes.push(await time("search-keystroke", () => setField(search, text)));
    }
    setField(search, "");
    await painted();
    const escape = () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    const patients = [];
    for (let i = 0; i < runs; i++) {
      const name = document.querySelectorAll("main tbody tr .patient-name")[i % 10];
      patients.push(await time("patient-open", () => name.click()));
      escape();
      await painted();
      await painted();
    }
    [...document.querySelectorAll("nav button")].find((b) => b.textContent.startsWith("Panel roster")).click();
    await painted();
    await painted();
    const rosterSearch = document.querySelector('input[type="search"]');
    const rosterKeystrokes = [];
    const spoken = "ana ri";
    for (let i = 0; i < runs; i++) {
      const text = spoken.slice(0, (i % spoken.length) + 1);
      rosterKeystrokes.push(await time("roster-keystroke", () => setField(rosterSearch, text)));
    }
    const engineTimes = (name) => performance.getEntriesByName(name, "measure").map((m) => m.duration);
    return {
      seeds,
      keystrokes,
      patients,
      rosterKeystrokes,
      panels: engineTimes("panel"),
      selections: engineTimes("shown-rows"),
      patientReads: engineTimes("patient"),
      rosterSearches: engineTimes("roster-search"),
    };
  }, runs);
  console.log(
    `new seed to painted table (cold panel build): median ${median(timings.seeds).toFixed(2)} ms over ${runs}`,
  );
  console.log(`search keystroke to painted table: median ${median(timings.keystrokes).toFixed(2)} ms over ${runs}`);
  console.log(
    `  of which engine: cold panel build ${median(timings.panels).toFixed(2)} ms, row selection ${median(timings.selections).toFixed(2)} ms (medians)`,
  );
  console.log(
    `patient view from a queue row to painted: median ${median(timings.patients).toFixed(2)} ms over ${runs} (engine ${median(timings.patientReads).toFixed(2)} ms)`,
  );
  console.log(
    `roster search keystroke to painted table: median ${median(timings.rosterKeystrokes).toFixed(2)} ms over ${runs} (engine and filter ${median(timings.rosterSearches).toFixed(2)} ms)`,
  );
  if (problems.length) console.log(`page problems: ${problems.join("; ")}`);
} finally {
  await browser.close();
  await server.close();
}
