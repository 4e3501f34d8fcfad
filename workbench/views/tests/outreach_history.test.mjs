// A row's outreach history with the fake desktop host: who recorded each
// entry and when, in local time; voiding an entry with a reason, shown struck
// through and in words, and the queue's latest step following it. Expects
// dist/ to be built.
import assert from "node:assert/strict";
import { test } from "node:test";
import { eventually, useWorkbench } from "./harness.mjs";
import { hostCalls } from "./fake_host.mjs";
import { assertFieldError, detailsPanel, openRow, outreach, queueRowsShown } from "./outreach_page.mjs";

const wb = useWorkbench();

// Seed 0's first queue row; its history at start, and an entry of another
// row with the same number of steps.
const rowId = "p-0009-BREAST";
const events = [
  {
    id: 1,
    seed: 0,
    rowId,
    kind: "contacted",
    note: "left a message",
    recordedAt: "2026-12-15T09:30:00.123Z",
    recordedBy: "alex",
  },
  {
    id: 2,
    seed: 0,
    rowId,
    kind: "letter_sent",
    recordedAt: "2026-12-15T10:00:00.000Z",
    recordedBy: "alex",
    voided: { at: "2026-12-15T10:02:00.000Z", by: "sam", reason: "sent to the wrong address" },
  },
  {
    id: 3,
    seed: 0,
    rowId,
    kind: "scheduled",
    date: "2027-01-15",
    recordedAt: "2026-12-16T14:05:00.000Z",
    recordedBy: "sam",
  },
  {
    id: 4,
    seed: 0,
    rowId: "p-0015-BLADDER",
    kind: "declined",
    recordedAt: "2026-12-16T15:00:00.000Z",
    recordedBy: "sam",
  },
];

// Each entry as read: the text of its lines, whether it is struck through
// and whether it offers to be voided.
const entries = (page) =>
  outreach(page)
    .getByRole("list", { name: /^Outreach history/ })
    .locator(":scope > li")
    .evaluateAll((items) =>
      items.map((li) => ({
        lines: li.innerText
          .split("\n")
          .map((s) => s.replace(/\s+/g, " ").trim())
          .filter((s) => s && s !== "Void…"),
        struck: li.querySelector("del, s") !== null,
        voidable: [...li.querySelectorAll("button")].some((b) => b.textContent === "Void…"),
      })),
    );

const latestLine = (page) =>
  queueRowsShown(page)
    .first()
    .locator(".outreach-line")
    .evaluateAll((lines) => lines.map((l) => l.textContent));

test("entries in local time with who recorded them; voiding one asks a reason and updates the queue", async () => {
  await wb.withPage(
    async (page) => {
      assert.deepEqual(await latestLine(page), ["Scheduled 2027-01-15"]);
      await openRow(page, 0);
      assert.deepEqual(await entries(page), [
        { lines: ["Scheduled · 2027-01-15 · recorded Dec 16, 2026, 9:05 AM by sam"], struck: false, voidable: true },
        {
          lines: [
            "Letter sent · recorded Dec 15, 2026, 5:00 AM by alex",
            "Voided Dec 15, 2026, 5:02 AM by sam: sent to the wrong address",
          ],
          struck: true,
          voidable: false,
        },
        {
          lines: ["Contacted · recorded Dec 15, 2026, 4:30 AM by alex", "left a message"],
          struck: false,
          voidable: true,
        },
      ]);
      assert.doesNotMatch(await detailsPanel(page).innerText(), /2026-12-1\dT/, "no UTC time stamps");

      // The newest entry: first without a reason, then with one.
      const newest = outreach(page).getByRole("listitem").first();
      await newest.getByRole("button", { name: "Void…" }).click();
      const reason = newest.getByRole("textbox", { name: "Reason for voiding" });
      await newest.getByRole("button", { name: "Void entry" }).click();
      await eventually(async () => assertFieldError(reason, "Give the reason for voiding the entry.", "no reason"));
      await reason.fill("patient moved away");
      await newest.getByRole("button", { name: "Void entry" }).click();
      await eventually(async () => assert.equal((await entries(page))[0].struck, true));
      const [voided] = await entries(page);
      assert.equal(voided.voidable, false);
      assert.match(
        voided.lines.at(-1),
        /^Voided [A-Z][a-z]{2} \d{1,2}, \d{4}, \d{1,2}:\d{2}\s[AP]M by coordinator: patient moved away$/,
      );
      assert.deepEqual(
        (await hostCalls(page, "outreach_void")).map((c) => c.args),
        [
          { seed: 0, rowId, eventId: 3, reason: "" },
          { seed: 0, rowId, eventId: 3, reason: "patient moved away" },
        ],
      );
      // The queue's line is the newest entry left standing, then none.
      await eventually(async () => assert.deepEqual(await latestLine(page), ["Contacted"]));
      const oldest = outreach(page).getByRole("listitem").nth(2);
      await oldest.getByRole("button", { name: "Void…" }).click();
      await oldest.getByRole("textbox", { name: "Reason for voiding" }).fill("duplicate");
      await oldest.getByRole("button", { name: "Void entry" }).click();
      await eventually(async () => assert.deepEqual(await latestLine(page), []));
      assert.deepEqual(
        (await entries(page)).map((e) => [e.struck, e.voidable]),
        [
          [true, false],
          [true, false],
          [true, false],
        ],
      );
      // The other row's step is untouched.
      assert.equal(await page.locator("tr[data-row-id='p-0015-BLADDER'] .outreach-line").textContent(), "Declined");
    },
    { host: { events, today: "2026-12-16" }, timezoneId: "America/New_York" },
  );
});
