// Prints the document's speed and size figures: a new seed (cold panel build
// in WebAssembly) and a search keystroke, each from the input event to the
// painted table (median of repeated runs, from page timing marks), and the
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
    const engineTimes = (name) => performance.getEntriesByName(name, "measure").map((m) => m.duration);
    return { seeds, keystrokes, panels: engineTimes("panel"), selections: engineTimes("shown-rows") };
  }, runs);
  console.log(
    `new seed to painted table (cold panel build): median ${median(timings.seeds).toFixed(2)} ms over ${runs}`,
  );
  console.log(`search keystroke to painted table: median ${median(timings.keystrokes).toFixed(2)} ms over ${runs}`);
  console.log(
    `  of which engine: cold panel build ${median(timings.panels).toFixed(2)} ms, row selection ${median(timings.selections).toFixed(2)} ms (medians)`,
  );
  if (problems.length) console.log(`page problems: ${problems.join("; ")}`);
} finally {
  await browser.close();
  await server.close();
}
