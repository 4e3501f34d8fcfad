// An unsaved outreach note belongs to its row: every way of leaving the row
// asks before the note is given up, and no other row ever shows it. Driven in
// Chromium with the fake desktop host. Expects dist/ to be built.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { controls, eventually, settled, useWorkbench } from "./harness.mjs";
import { hostCalls, localToday, dayAfter } from "./fake_host.mjs";
import { detailsHeading, detailsPanel, form, openRow, question, queueRowsShown } from "./outreach_page.mjs";

const wb = useWorkbench();
const host = {};
const draft = "Called; will ring back on Tuesday";

// Each way of leaving the open row, what the page shows meanwhile, and where
// the page is once the note is discarded: another row's details ("other"),
// no details ("closed"), or the roster. Keep editing goes back to the field
// last used (`backIn`, the note unless said).
const ways = [
  { way: "a click on another row", leave: (page) => queueRowsShown(page).nth(1).click(), then: "other" },
  {
    way: "Enter on another row",
    async leave(page) {
      await queueRowsShown(page).nth(1).focus();
      await page.keyboard.press("Enter");
    },
    then: "other",
  },
  {
    way: "the arrow keys and Space on the table",
    async leave(page) {
      await queueRowsShown(page).nth(0).focus();
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press(" ");
    },
    then: "other",
  },
  {
    way: "the close button",
    leave: (page) => detailsPanel(page).getByRole("button", { name: "Close details" }).click(),
    then: "closed",
  },
  { way: "Escape in the note", leave: (page) => form(page).note.press("Escape"), then: "closed" },
  {
    way: "Escape in the date field",
    step: "scheduled",
    before: (page) => form(page).date("Appointment date").fill(dayAfter(localToday(), 7)),
    leave: (page) => form(page).date("Appointment date").press("Escape"),
    then: "closed",
    backIn: "INPUT",
  },
  {
    way: "a search that drops the row",
    leave: (page) => controls(page).search.fill("zzzz"),
    then: "closed",
    applied: async (page) => assert.equal(await controls(page).search.inputValue(), "zzzz"),
    held: async (page) => assert.equal(await controls(page).search.inputValue(), ""),
  },
  {
    way: "a status choice that drops the row",
    leave: (page) => controls(page).status.selectOption("satisfied"),
    then: "closed",
    applied: async (page) => assert.equal(await controls(page).status.inputValue(), "satisfied"),
    held: async (page) => assert.equal(await controls(page).status.inputValue(), "actionable"),
  },
  {
    way: "another seed",
    leave: (page) => controls(page).seed.fill("7"),
    then: "closed",
    applied: async (page) => assert.equal(await controls(page).seed.inputValue(), "7"),
    held: async (page) => assert.equal(await controls(page).seed.inputValue(), "0"),
  },
  {
    way: "the roster",
    leave: (page) => controls(page).roster.click(),
    then: "roster",
    held: async (page) => assert.equal(await controls(page).workQueue.getAttribute("aria-current"), "page"),
  },
];

describe("leaving a row with an unsaved note asks first", () => {
  for (const w of ways) {
    test(w.way, async () => {
      await wb.withPage(
        async (page) => {
          const first = await openRow(page, 0);
          const heading = await detailsHeading(page);
          const f = form(page);
          const step = w.step ?? "declined";
          await f.step.selectOption(step);
          await f.note.fill(draft);
          await w.before?.(page);

          const ask = async () => {
            await w.leave(page);
            await question(page).waitFor();
            assert.equal(
              (await question(page).innerText()).split("\n")[0],
              `Discard the unsaved note for ${first.name}?`,
            );
            assert.equal(await detailsHeading(page), heading, "the row stays open while asked");
            assert.equal(await f.note.inputValue(), draft);
            await w.held?.(page);
          };
          await ask();
          await question(page).getByRole("button", { name: "Keep editing" }).click();
          await question(page).waitFor({ state: "detached" });
          assert.equal(await f.note.inputValue(), draft, "kept");
          assert.equal(await f.step.inputValue(), step, "the step is kept");
          assert.equal(
            await page.evaluate(() => document.activeElement?.tagName),
            w.backIn ?? "TEXTAREA",
            "back in the field",
          );

          await ask();
          await question(page).getByRole("button", { name: "Discard" }).click();
          await question(page).waitFor({ state: "detached" });
          if (w.then === "other") {
            await eventually(async () => assert.notEqual(await detailsHeading(page), heading));
            await f.record.waitFor();
            assert.equal(await f.note.inputValue(), "", "the other row's note is empty");
            assert.equal(await f.step.inputValue(), "contacted", "the other row's step is the default");
            // Back on the first row, the discarded note is gone too.
            await openRow(page, 0);
            assert.equal(await f.note.inputValue(), "");
          } else if (w.then === "closed") {
            await detailsPanel(page).waitFor({ state: "detached" });
            await w.applied?.(page);
          } else {
            await page.locator("main").getByText("Panel roster", { exact: true }).waitFor();
          }
          assert.deepEqual(await hostCalls(page, "outreach_record"), [], "nothing was recorded");
        },
        { host },
      );
    });
  }

  test("a change that keeps the row shown, or an empty form, asks nothing", async () => {
    await wb.withPage(
      async (page) => {
        const first = await openRow(page, 0);
        const f = form(page);
        await f.note.fill(draft);
        await controls(page).search.fill(first.name.split(",")[0]);
        await settled(page);
        assert.equal(await question(page).count(), 0);
        assert.equal(await f.note.inputValue(), draft);
        await f.note.fill("");
        await queueRowsShown(page).nth(1).click();
        await eventually(async () => assert.doesNotMatch(await detailsHeading(page), new RegExp(`^${first.name}`)));
        assert.equal(await question(page).count(), 0);
      },
      { host },
    );
  });

  test("after Keep editing the note is recorded for its own row", async () => {
    await wb.withPage(
      async (page) => {
        const first = await openRow(page, 0);
        const f = form(page);
        await f.note.fill(draft);
        await queueRowsShown(page).nth(1).click();
        await question(page).getByRole("button", { name: "Keep editing" }).click();
        await f.record.click();
        await eventually(async () => assert.equal(await f.said.innerText(), "Recorded: Contacted."));
        const calls = await hostCalls(page, "outreach_record");
        assert.deepEqual(
          calls.map((c) => c.args),
          [{ seed: 0, rowId: first.id, kind: "contacted", note: draft }],
        );
      },
      { host },
    );
  });
});
