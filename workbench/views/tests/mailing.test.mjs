// "Export for mailing" writes the same bytes as the command-line tool's
// mailing file for the choice, in the desktop window (through the save
// dialog) and in a browser (a download); after an export in the window,
// "Mark letter sent" records one step per gap row of the file, once asked.
// Expects dist/ and the release build of tavrin-panel.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { controls, eventually, repoRoot, settled, useWorkbench } from "./harness.mjs";
import { hostCalls } from "./fake_host.mjs";

const cli = join(repoRoot, "build/release/tools/tavrin-panel/tavrin-panel");
const cliMailing = (...args) =>
  execFileSync(cli, ["queue", "--seed", "7", "--format", "mailing-csv", ...args], { maxBuffer: 1 << 28 });
// The rows the file is about: every actionable row of the choice.
const cliGapRows = (...args) =>
  JSON.parse(
    execFileSync(cli, ["queue", "--seed", "7", "--format", "json", "--limit", "100000", ...args], {
      encoding: "utf8",
      maxBuffer: 1 << 28,
    }),
  ).filter((row) => !["satisfied", "na"].includes(row.status));

const wb = useWorkbench();
const today = "2026-12-15";

async function chooseOverdueBreast(page) {
  const c = controls(page);
  await c.seed.fill("7");
  await c.status.selectOption("overdue");
  await c.site.selectOption("BREAST");
  await settled(page);
}

describe("export for mailing", () => {
  test("in the window: the CLI's bytes through the save dialog, then letters marked sent for its rows", async () => {
    await wb.withPage(
      async (page) => {
        await chooseOverdueBreast(page);
        await page.getByRole("button", { name: "Export for mailing" }).click();
        const [saved] = await eventually(async () => {
          const files = await page.evaluate(() => window.__fakeHost.saved);
          assert.equal(files.length, 1);
          return files;
        });
        assert.equal(saved.suggestedName, `tavrin-mailing-overdue-BREAST-${today}.csv`);
        const expected = cliMailing("--status", "overdue", "--site", "BREAST");
        assert.ok(Buffer.from(saved.contents, "utf8").equals(expected), "the same bytes as the command-line tool");
        const patients = expected.toString("utf8").split("\r\n").length - 2;

        const gapRows = cliGapRows("--status", "overdue", "--site", "BREAST").map((r) => r.id);
        await page.getByRole("button", { name: `Mark letter sent for ${patients} patients…` }).click();
        const question = page.getByRole("group", { name: "Mark letter sent" });
        await question.getByText(`for ${gapRows.length} rows of ${patients} patients?`).waitFor();
        await question.getByRole("button", { name: `Record ${gapRows.length} letters sent` }).click();
        await page.getByText(`Recorded “Letter sent” for ${gapRows.length} rows of ${patients} patients.`).waitFor();

        const [call] = await hostCalls(page, "outreach_record_rows");
        assert.deepEqual(call.args, { seed: 7, rowIds: gapRows, kind: "letter_sent" });
        await eventually(async () => {
          const line = await page.locator(`main tr[data-row-id="${gapRows[0]}"] .outreach-line`).textContent();
          assert.equal(line, "Letter sent");
        });
      },
      { host: { today } },
    );
  });

  test("cancelling the question records nothing", async () => {
    await wb.withPage(
      async (page) => {
        await chooseOverdueBreast(page);
        await page.getByRole("button", { name: "Export for mailing" }).click();
        await page.getByRole("button", { name: /^Mark letter sent for / }).click();
        await page.getByRole("group", { name: "Mark letter sent" }).getByRole("button", { name: "Cancel" }).click();
        await settled(page);
        assert.deepEqual(await hostCalls(page, "outreach_record_rows"), []);
        assert.equal(await page.getByRole("button", { name: /^Mark letter sent for / }).count(), 1);
      },
      { host: { today } },
    );
  });

  test("in a browser: a download of the same bytes, sorted as the queue is", async () => {
    await wb.withPage(async (page) => {
      await chooseOverdueBreast(page);
      await page
        .getByRole("columnheader", { name: /^Patient/ })
        .getByRole("button")
        .click();
      await settled(page);
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Export for mailing" }).click(),
      ]);
      assert.match(download.suggestedFilename(), /^tavrin-mailing-overdue-BREAST-\d{4}-\d{2}-\d{2}\.csv$/);
      const bytes = readFileSync(await download.path());
      assert.ok(bytes.equals(cliMailing("--status", "overdue", "--site", "BREAST", "--sort", "patient")));
    });
  });
});
