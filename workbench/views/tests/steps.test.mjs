// Recorded outreach steps change the gap: "Needs action" leaves out the rows
// a current step handles, "Scheduled", "Deferred" and "Completed elsewhere"
// list them with what handles them, and an appointment whose day has passed
// is back in "Needs action". Run with the fake desktop host, whose day is
// fixed. Expects dist/ and the release build of tavrin-panel.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { describe, test } from "node:test";
import { controls, eventually, queueCount, repoRoot, settled, useWorkbench } from "./harness.mjs";

const cli = join(repoRoot, "build/release/tools/tavrin-panel/tavrin-panel");
const actionable = JSON.parse(
  execFileSync(cli, ["queue", "--seed", "7", "--format", "json", "--limit", "8"], { encoding: "utf8" }),
).map((row) => row.id);

const today = "2026-12-15";
const [booked, passed, deferred, elsewhere, bookedThenNote, bookedThenLetter, expiredDeferral] = actionable;
let id = 0;
const event = (rowId, kind, date = null) => ({
  id: ++id,
  seed: 7,
  rowId,
  kind,
  date,
  recordedAt: "2026-12-01T10:00:00Z",
});
const events = [
  event(booked, "scheduled", "2027-02-15"),
  event(passed, "scheduled", "2026-12-01"),
  event(deferred, "deferred", "2027-06-01"),
  event(elsewhere, "completed_elsewhere", "2026-11-02"),
  event(bookedThenNote, "scheduled", "2027-01-10"),
  event(bookedThenNote, "note"),
  event(bookedThenLetter, "scheduled", "2027-01-11"),
  event(bookedThenLetter, "letter_sent"),
  event(expiredDeferral, "deferred", "2026-12-15"),
];

const wb = useWorkbench();

// Each shown row's id and the lines of its status cell.
const statusLines = (page) =>
  page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll("main .queue-table tbody tr")].map((tr) => [
        tr.dataset.rowId,
        tr.children[2].innerText.split("\n").filter(Boolean),
      ]),
    ),
  );

async function choose(page, status) {
  await controls(page).status.selectOption(status);
  await settled(page);
}

describe("status choices with recorded steps", () => {
  test("needs action leaves out handled rows; each handled choice lists its rows with what handles them", async () => {
    await wb.withPage(
      async (page) => {
        const c = controls(page);
        await c.seed.fill("7");
        await eventually(async () => assert.ok((await statusLines(page))[booked]?.length === 2));
        const all = (await queueCount(page)).rows;

        await choose(page, "needs_action");
        assert.equal((await queueCount(page)).rows, all - 4, "four rows are handled");
        const needing = await statusLines(page);
        for (const handled of [booked, deferred, elsewhere, bookedThenNote]) assert.ok(!(handled in needing), handled);
        assert.deepEqual(needing[passed].slice(1), ["Appointment passed 2026-12-01 — confirm"]);
        assert.deepEqual(needing[bookedThenLetter].slice(1), ["Letter sent"]);
        assert.equal(needing[expiredDeferral].length, 2, "a deferral that ended today no longer handles the row");

        const lists = {
          scheduled: { [booked]: "Scheduled 2027-02-15", [bookedThenNote]: "Scheduled 2027-01-10" },
          deferred: { [deferred]: "Deferred until 2027-06-01" },
          completed_elsewhere: { [elsewhere]: "Completed elsewhere 2026-11-02" },
        };
        for (const [choice, expected] of Object.entries(lists)) {
          await choose(page, choice);
          const shown = await statusLines(page);
          assert.deepEqual(Object.keys(shown).sort(), Object.keys(expected).sort(), choice);
          for (const [rowId, line] of Object.entries(expected)) assert.equal(shown[rowId][1], line);
        }

        await choose(page, "actionable");
        assert.equal((await queueCount(page)).rows, all, "actionable only is unchanged by the steps");
      },
      { host: { today, events } },
    );
  });

  test("a step recorded in the details moves its row out of needs action", async () => {
    await wb.withPage(
      async (page) => {
        const c = controls(page);
        await c.seed.fill("7");
        await choose(page, "needs_action");
        const before = (await queueCount(page)).rows;
        const rowId = await page.locator("main .queue-table tbody tr").first().getAttribute("data-row-id");
        await page.locator(`tr[data-row-id="${rowId}"]`).click();
        await page.getByLabel("Step").selectOption("scheduled");
        await page.getByLabel("Appointment date").fill("2027-03-01");
        await page.getByRole("button", { name: "Record" }).click();
        await eventually(async () => assert.equal((await queueCount(page)).rows, before - 1));
        assert.equal(await page.locator(`main tr[data-row-id="${rowId}"]`).count(), 0);
        await choose(page, "scheduled");
        assert.deepEqual((await statusLines(page))[rowId].slice(1), ["Scheduled 2027-03-01"]);
      },
      { host: { today, events: [] } },
    );
  });

  test("without the desktop host the step choices are not offered and a remembered one reads as actionable", async () => {
    await wb.withPage(async (page) => {
      await page.evaluate(() =>
        localStorage.setItem("tavrin.workbench.viewState", JSON.stringify({ status: "needs_action" })),
      );
      await page.reload();
      const values = await controls(page).status.evaluate((s) => [...s.options].map((o) => o.value));
      assert.ok(!values.includes("needs_action"));
      assert.equal(await controls(page).status.inputValue(), "actionable");
    });
  });
});
