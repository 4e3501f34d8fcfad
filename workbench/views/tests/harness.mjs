// Shared set-up of the browser tests: one server over dist/ and one Chromium
// per test file, a fresh page per test, and readers for what the page shows.
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser, openWorkbench } from "../../web/browser.mjs";
import { startServer } from "../../web/serve.mjs";
import { installFakeHost } from "./fake_host.mjs";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const artifactsDir = join(repoRoot, "build/test-artifacts");

// Registers the file's before/after hooks. `withPage(fn)` opens the document
// in a new browser context, runs fn(page) and then insists that the page
// logged no console error, threw nothing and broke no policy directive.
// Options: locale, viewport, timezoneId, and `host` (the fake desktop host's
// options, see fake_host.mjs) to open the page as the desktop window shows it.
export function useWorkbench() {
  let server;
  let browser;
  before(async () => {
    server = await startServer(join(repoRoot, "dist"));
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
  return {
    async withPage(fn, { host, ...options } = {}) {
      const beforeLoad = host && ((page) => installFakeHost(page, host));
      const { page, context, problems } = await openWorkbench(browser, server.url, {
        locale: "en-US",
        ...options,
        beforeLoad,
      });
      try {
        await fn(page);
        await settled(page);
        assert.deepEqual(problems, [], "the page reported problems");
      } finally {
        await context.close();
      }
    },
  };
}

// Retries an assertion until it holds or the time is up; the last failure is
// the one reported.
export async function eventually(check, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > end) throw error;
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

// Two animation frames: every update started before has been drawn.
export function settled(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

export const controls = (page) => ({
  seed: page.getByLabel("Panel seed"),
  search: page.getByRole("searchbox", { name: "Search name or MRN" }),
  status: page.getByRole("combobox", { name: "Status" }),
  site: page.getByRole("combobox", { name: "Cancer site" }),
  workQueue: page.getByRole("button", { name: /^Work queue/ }),
  roster: page.getByRole("button", { name: /^Panel roster/ }),
});

const text = (s) => s.replace(/\s+/g, " ").trim();

// "1,000 patients · 3,602 rows shown" → {line, patients: 1000, rows: 3602}
export async function queueCount(page) {
  const line = text(await page.getByText(/^[\d,]+ patients · [\d,]+ rows shown$/).textContent());
  const [, patients, rows] = line.match(/^([\d,]+) patients · ([\d,]+) rows shown$/);
  return { line, patients: Number(patients.replaceAll(",", "")), rows: Number(rows.replaceAll(",", "")) };
}

export const footer = (page) => page.getByText(/^Showing first 200 of /);

// The body rows of the main area's table, each as its cells, each cell as its
// visible lines (a cell with a second line below the first gives two).
export function tableRows(page) {
  // A native query: the locator engine's :has() is far slower on 200 rows.
  return page.evaluate(() =>
    [...document.querySelectorAll("main table tr:has(> td)")].map((row) =>
      [...row.querySelectorAll(":scope > td")].map((cell) =>
        cell.innerText
          .split("\n")
          .map((s) => s.replace(/\s+/g, " ").trim())
          .filter(Boolean),
      ),
    ),
  );
}

// A work queue row as the user reads it.
export function queueRow(cells) {
  const [patient, site, status, risk, priority] = cells;
  return {
    name: patient[0],
    idLine: patient[1],
    mrn: patient[1]?.split(" · ")[0],
    siteLabel: site[0],
    siteCode: site[1],
    status: status.join(" "),
    risk: risk.join(" "),
    priority: Number(priority.join("")),
  };
}

export async function queueRows(page) {
  return (await tableRows(page)).map(queueRow);
}

// What tells one panel from another on the work queue: the count line and
// the first rows, as shown.
export async function queueSnapshot(page, n = 25) {
  const { line } = await queueCount(page);
  const rows = (await tableRows(page)).slice(0, n).map((cells) => cells.map((c) => c.join(" / ")).join(" | "));
  return { line, rows };
}

// A colour as the page draws it, as [r, g, b, a] bytes, so that values spelt
// differently (oklch, color-mix, hex) can be compared.
export function rgba(page, color) {
  return page.evaluate((color) => {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 1;
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    ctx.clearRect(0, 0, 1, 1);
    ctx.fillStyle = color;
    ctx.fillRect(0, 0, 1, 1);
    return [...ctx.getImageData(0, 0, 1, 1).data];
  }, color);
}

export function assertSameColor(actual, expected, message) {
  const close = actual.every((v, i) => Math.abs(v - expected[i]) <= 3);
  assert.ok(close, `${message}: ${actual} vs ${expected}`);
}
