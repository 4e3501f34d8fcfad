// The queue's columns and order: headers sort (click, Enter, Space; again to
// reverse) with aria-sort, the order and the columns chosen are kept with the
// view state, the "Columns" control adds the engine's other columns, and the
// counts per status and site are one click away. Orders are compared with the
// command-line tool's. Expects dist/ and the release build of tavrin-panel.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { describe, test } from "node:test";
import { controls, queueCount, repoRoot, settled, useWorkbench } from "./harness.mjs";

const cli = join(repoRoot, "build/release/tools/tavrin-panel/tavrin-panel");
const cliIds = (...args) =>
  JSON.parse(
    execFileSync(cli, ["queue", "--seed", "7", "--format", "json", "--limit", "200", ...args], {
      encoding: "utf8",
      maxBuffer: 1 << 28,
    }),
  );

const wb = useWorkbench();

const shownIds = (page) =>
  page.evaluate(() => [...document.querySelectorAll("main .queue-table tbody tr")].map((tr) => tr.dataset.rowId));
const header = (page, name) => page.getByRole("columnheader", { name: new RegExp(`^${name}`) });
const headerTexts = (page) =>
  page.evaluate(() => [...document.querySelectorAll(".queue-table thead th")].map((th) => th.textContent));
const sorted = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".queue-table thead th[aria-sort]")].map((th) => [
      th.textContent.replace(/[▲▼]/, ""),
      th.getAttribute("aria-sort"),
    ]),
  );

describe("sorting and columns", () => {
  test("headers sort by click and by key, again reverses, and the order is kept", async () => {
    await wb.withPage(async (page) => {
      const c = controls(page);
      await c.seed.fill("7");
      await settled(page);
      assert.deepEqual(await sorted(page), [], "the queue's own order marks no column");

      await header(page, "Patient").getByRole("button").click();
      await settled(page);
      assert.deepEqual(await sorted(page), [["Patient", "ascending"]]);
      assert.deepEqual(
        await shownIds(page),
        cliIds("--sort", "patient").map((r) => r.id),
      );

      await header(page, "Patient").getByRole("button").press("Enter");
      await settled(page);
      assert.deepEqual(await sorted(page), [["Patient", "descending"]]);
      assert.deepEqual(
        await shownIds(page),
        cliIds("--sort", "-patient").map((r) => r.id),
      );

      await header(page, "Status").getByRole("button").focus();
      await page.keyboard.press("Space");
      await settled(page);
      assert.deepEqual(await sorted(page), [["Status", "ascending"]]);
      assert.deepEqual(
        await shownIds(page),
        cliIds("--sort", "status").map((r) => r.id),
      );

      await page.reload();
      await settled(page);
      assert.deepEqual(await sorted(page), [["Status", "ascending"]], "the order is kept with the view state");
      assert.deepEqual(
        await shownIds(page),
        cliIds("--sort", "status").map((r) => r.id),
      );
    });
  });

  test("the Columns control adds columns that sort, and they are kept", async () => {
    await wb.withPage(async (page) => {
      await controls(page).seed.fill("7");
      const columnsButton = page.getByRole("button", { name: "Columns", exact: true });
      await columnsButton.click();
      assert.equal(await columnsButton.getAttribute("aria-expanded"), "true");
      const panel = page.getByRole("region", { name: "Columns" });
      await panel.getByLabel("Due date").check();
      await panel.getByLabel("Days overdue").check();
      await panel.getByLabel("Clinician").check();
      await settled(page);
      assert.deepEqual(await headerTexts(page), [
        "Patient",
        "Site",
        "Status",
        "Risk / eligibility",
        "Priority",
        "Due date",
        "Days overdue",
        "Clinician",
      ]);

      await header(page, "Due date").getByRole("button").click();
      await settled(page);
      const expected = cliIds("--sort", "dueBy");
      assert.deepEqual(
        await shownIds(page),
        expected.map((r) => r.id),
      );
      const cells = await page.evaluate(() =>
        [...document.querySelectorAll("main .queue-table tbody tr")]
          .slice(0, 5)
          .map((tr) => [...tr.children].slice(5).map((td) => td.textContent)),
      );
      expected.slice(0, 5).forEach((row, i) => {
        assert.equal(cells[i][0], row.dueBy ?? "—");
        assert.equal(cells[i][2], row.pcpName);
      });

      // Escape closes the panel back to its button.
      await panel.getByLabel("Due date").focus();
      await page.keyboard.press("Escape");
      assert.equal(await page.getByRole("region", { name: "Columns" }).count(), 0);
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.tool), "columns");

      await page.reload();
      await settled(page);
      assert.equal((await headerTexts(page)).length, 8, "the columns are kept");
      await page.getByRole("button", { name: "Columns", exact: true }).click();
      await page.getByRole("button", { name: "Default columns" }).click();
      await settled(page);
      assert.equal((await headerTexts(page)).length, 5);
    });
  });

  test("counts per status and per site are one click away and agree with the queue", async () => {
    await wb.withPage(async (page) => {
      const c = controls(page);
      await c.seed.fill("7");
      await page.getByRole("button", { name: "Counts" }).click();
      const counts = await page.evaluate(() =>
        Object.fromEntries(
          [...document.querySelectorAll(".count-table")].map((t) => [
            t.getAttribute("aria-label"),
            [...t.querySelectorAll("tbody tr")].map((tr) =>
              [...tr.children].map((cell) => cell.textContent.replaceAll(",", "")),
            ),
          ]),
        ),
      );
      const byStatus = Object.fromEntries(counts["Rows by status"]);
      await c.status.selectOption("overdue");
      await settled(page);
      assert.equal(Number(byStatus.Overdue), (await queueCount(page)).rows);
      await c.status.selectOption("actionable");
      await settled(page);
      assert.equal(Number(byStatus.Actionable), (await queueCount(page)).rows);

      const bySite = counts["Rows by cancer site"];
      const all = cliIds("--status", "all", "--limit", "100000");
      assert.equal(
        bySite.reduce((n, [, rows]) => n + Number(rows), 0),
        all.length,
      );
      const [breast] = bySite.filter(([label]) => label.endsWith("(BREAST)"));
      assert.equal(Number(breast[1]), all.filter((r) => r.siteCode === "BREAST").length);
    });
  });

  test("no accessibility violations with the columns, the counts and a sorted header", async () => {
    const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
    await wb.withPage(
      async (page) => {
        await controls(page).seed.fill("7");
        await page.getByRole("button", { name: "Columns", exact: true }).click();
        await page.getByRole("region", { name: "Columns" }).getByLabel("Latest outreach").check();
        await page.getByRole("button", { name: "Counts" }).click();
        await header(page, "Priority").getByRole("button").click();
        await settled(page);
        await page.evaluate(axeSource);
        const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
        assert.deepEqual(
          violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`),
          [],
        );
      },
      { host: {} },
    );
  });
});
