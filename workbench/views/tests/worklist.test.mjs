// Working the queue: row details, keyboard movement, per-view scroll, state
// kept across reloads, the accessibility audit and the CSV export. The
// details and the export are compared with the command-line tool's output.
// Expects dist/ and the release build of tavrin-panel.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { describe, test } from "node:test";
import { controls, eventually, repoRoot, settled, useWorkbench } from "./harness.mjs";

const wb = useWorkbench();
const cli = join(repoRoot, "build/release/tools/tavrin-panel/tavrin-panel");
const panelTool = (...args) => execFileSync(cli, args, { encoding: "utf8" });
const statusLabels = {
  satisfied: "Satisfied",
  due: "Due",
  overdue: "Overdue",
  unknown: "Unknown",
  ordered: "Ordered",
  na: "N/A",
};

// The tool prints flags as true and false; the panel reads them as words.
const yesNo = { true: "Yes", false: "No" };

const detailsPanel = (page) => page.getByRole("complementary", { name: /·/ });
const focusedRowId = (page) => page.evaluate(() => document.activeElement?.dataset?.rowId ?? null);
const rowIds = (page) =>
  page.evaluate(() => [...document.querySelectorAll("main tbody tr")].map((r) => r.dataset.rowId));

// Every record of the tool's `row` output is shown in the panel as it prints it.
async function assertDetailsMatchTool(page, seed, id) {
  const records = JSON.parse(panelTool("row", "--seed", String(seed), id, "--format", "json"));
  assert.ok(records.length > 20, `${records.length} records`);
  const shown = await page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll(".details-panel [data-detail]")].map((e) => [e.dataset.detail, e.textContent]),
    ),
  );
  for (const r of records) {
    const key = `${r.group}:${r.item ?? ""}:${r.field}`;
    const expected =
      r.value === null
        ? "—"
        : r.group === "status" && r.field === "status"
          ? statusLabels[r.value]
          : (yesNo[r.value] ?? r.value);
    assert.equal(shown[key], expected, key);
  }
  assert.equal(Object.keys(shown).length, records.length, "nothing shown beyond the record");
  return records;
}

describe("row details", () => {
  test("a click opens a calculator row's details beside the table, Escape closes them", async () => {
    await wb.withPage(async (page) => {
      const first = page.locator("main tbody tr").first();
      const id = await first.getAttribute("data-row-id");
      await first.click();
      await detailsPanel(page).waitFor();
      assert.equal(await first.getAttribute("aria-selected"), "true");
      const records = await assertDetailsMatchTool(page, 0, id);
      assert.ok(
        records.some((r) => r.group === "drilldown"),
        "a row with a calculator drill-down",
      );
      const link = detailsPanel(page).locator("a[href^='http']");
      assert.equal(await link.getAttribute("target"), "_blank");
      assert.ok(await page.locator("main table").isVisible(), "the table stays visible");
      // Without the desktop host there is no outreach log and no control for it.
      assert.equal(await detailsPanel(page).getByRole("region", { name: "Outreach" }).count(), 0);
      assert.equal(await page.locator(".outreach-line").count(), 0);
      assert.equal(await page.getByRole("button", { name: /outreach/i }).count(), 0);
      const measures = await page.evaluate(() => performance.getEntriesByName("details", "measure").length);
      assert.equal(measures, 1, "the opening is timed");

      await page.keyboard.press("Escape");
      await detailsPanel(page).waitFor({ state: "detached" });
      assert.equal(await focusedRowId(page), id, "focus returns to the row");
      assert.equal(await first.getAttribute("aria-selected"), null);
    });
  });

  test("the keyboard moves between rows and opens a row without a calculator", async () => {
    await wb.withPage(async (page) => {
      const ids = await rowIds(page);
      await controls(page).search.focus();
      // The filter bar's two selects, the header row's one stop, then the table's.
      for (let i = 0; i < 4; i++) await page.keyboard.press("Tab");
      assert.equal(await focusedRowId(page), ids[0]);
      const moves = [
        ["ArrowDown", 1],
        ["ArrowDown", 2],
        ["ArrowUp", 1],
        ["End", 199],
        ["Home", 0],
        ["PageDown", null],
      ];
      for (const [key, index] of moves) {
        await page.keyboard.press(key);
        const at = await focusedRowId(page);
        if (index === null) assert.ok(ids.indexOf(at) > 5, `${key} moves a page: ${ids.indexOf(at)}`);
        else assert.equal(at, ids[index], key);
      }
      await page.keyboard.press("Home");
      // The second row of seed 0 is a bladder row: no calculator.
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      await detailsPanel(page).waitFor();
      const records = await assertDetailsMatchTool(page, 0, ids[1]);
      assert.ok(!records.some((r) => r.group === "drilldown"), "no drill-down");
      await detailsPanel(page).getByRole("button", { name: "Close details" }).click();
      assert.equal(await focusedRowId(page), ids[1]);
      // Tab leaves the table in one step, and Space opens too.
      await page.keyboard.press(" ");
      await detailsPanel(page).waitFor();
    });
  });

  test("a search that drops the row closes its details; '/' goes to the search field", async () => {
    await wb.withPage(async (page) => {
      await page.locator("main tbody tr").first().click();
      await detailsPanel(page).waitFor();
      await page.keyboard.press("/");
      assert.equal(await page.evaluate(() => document.activeElement?.type), "search");
      await page.keyboard.type("zzzz");
      await detailsPanel(page).waitFor({ state: "detached" });
    });
  });
});

test("each view keeps its scroll position; a new choice puts the queue at its top", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    const scrollTop = () => page.evaluate(() => document.querySelector("main").scrollTop);
    const scrollTo = (y) => page.evaluate((y) => (document.querySelector("main").scrollTop = y), y);
    await scrollTo(2000);
    await c.roster.click();
    await page.locator("main").getByText("Panel roster", { exact: true }).waitFor();
    assert.equal(await scrollTop(), 0, "the roster opens at its top");
    await settled(page);
    await scrollTo(3000);
    await c.workQueue.click();
    await eventually(async () => assert.equal(await scrollTop(), 2000));
    await c.roster.click();
    await eventually(async () => assert.equal(await scrollTop(), 3000));
    await c.workQueue.click();
    await c.status.selectOption("all");
    await eventually(async () => assert.equal(await scrollTop(), 0));
  });
});

test("seed, search, choices and view are kept across a reload", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    await c.seed.fill("7");
    await c.search.fill("ch");
    await c.status.selectOption("all");
    await c.site.selectOption("LUNG");
    await c.roster.click();
    await settled(page);
    await page.reload();
    await page.locator("main").getByText("Panel roster", { exact: true }).waitFor();
    assert.equal(await c.seed.inputValue(), "7");
    await c.workQueue.click();
    assert.equal(await c.search.inputValue(), "ch");
    assert.equal(await c.status.inputValue(), "all");
    assert.equal(await c.site.inputValue(), "LUNG");
  });
});

describe("accessibility audit", () => {
  const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  const audit = async (page) => {
    await page.evaluate(axeSource);
    const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
    return violations.map((v) => `${v.id}: ${v.help} (${v.nodes.length}: ${v.nodes[0]?.target})`);
  };
  test("the work queue, the open details and the roster pass", async () => {
    await wb.withPage(async (page) => {
      await settled(page);
      assert.deepEqual(await audit(page), [], "work queue");
      await page.locator("main tbody tr").first().click();
      await detailsPanel(page).waitFor();
      assert.deepEqual(await audit(page), [], "details");
      await page.keyboard.press("Escape");
      await controls(page).roster.click();
      await settled(page);
      assert.deepEqual(await audit(page), [], "roster");
    });
  });
  test("the outreach section of the desktop window passes, with an error and the question shown", async () => {
    await wb.withPage(
      async (page) => {
        await page.locator("main tbody tr").first().click();
        const region = detailsPanel(page).getByRole("region", { name: "Outreach" });
        await region.getByRole("combobox", { name: "Step" }).selectOption("scheduled");
        await region.getByRole("button", { name: "Record" }).click();
        await region.getByRole("alert").filter({ hasText: "appointment date" }).waitFor();
        await region.getByRole("button", { name: "Void…" }).click();
        await region.getByRole("textbox", { name: "Note" }).fill("unsent");
        await page.locator("main tbody tr").nth(1).click();
        await page.getByRole("alertdialog").waitFor();
        assert.deepEqual(await audit(page), [], "outreach");
      },
      {
        host: {
          events: [
            { id: 1, seed: 0, rowId: "p-0009-BREAST", kind: "contacted", recordedAt: "2026-12-15T09:30:00.000Z" },
            {
              id: 2,
              seed: 0,
              rowId: "p-0009-BREAST",
              kind: "declined",
              recordedAt: "2026-12-15T10:30:00.000Z",
              voided: { at: "2026-12-15T10:31:00.000Z", by: "sam", reason: "wrong row" },
            },
          ],
        },
      },
    );
  });
});

describe("export", () => {
  const choices = [
    { seed: "0", status: "actionable", site: "all", q: "" },
    { seed: "42", status: "all", site: "BREAST", q: "an" },
  ];
  for (const choice of choices) {
    test(`all rows of ${JSON.stringify(choice)} as the tool writes them`, async () => {
      await wb.withPage(async (page) => {
        const c = controls(page);
        await c.seed.fill(choice.seed);
        await c.status.selectOption(choice.status);
        await c.site.selectOption(choice.site);
        await c.search.fill(choice.q);
        await settled(page);
        const [download] = await Promise.all([
          page.waitForEvent("download"),
          page.getByRole("button", { name: "Export CSV" }).click(),
        ]);
        assert.match(
          download.suggestedFilename(),
          new RegExp(`^tavrin-queue-seed-${choice.seed}-\\d{4}-\\d{2}-\\d{2}\\.csv$`),
        );
        const written = readFileSync(await download.path(), "utf8");
        const expected = panelTool(
          "queue",
          ...["--seed", choice.seed, "--status", choice.status, "--site", choice.site, "--search", choice.q],
          ...["--format", "csv"],
        );
        assert.equal(written, expected);
        assert.ok(written.split("\r\n").length > 3);
      });
    });
  }

  test("the export's message leaves once the rows it counted are no longer shown", async () => {
    await wb.withPage(async (page) => {
      const c = controls(page);
      const message = page.locator(".export-message");
      const changes = [
        ["a status", () => c.status.selectOption("overdue")],
        ["a search", () => c.search.fill("an")],
        ["a site", () => c.site.selectOption("BREAST")],
        ["a seed", () => c.seed.fill("7")],
      ];
      for (const [what, change] of changes) {
        await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Export CSV" }).click()]);
        await eventually(async () => assert.match(await message.textContent(), /^Exported [\d,]+ rows? as /));
        await change();
        await settled(page);
        assert.equal(await message.textContent(), "", what);
      }
    });
  });
});
