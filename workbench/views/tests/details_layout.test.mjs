// How the details panel sits beside the work queue: the first showing is the
// same with the desktop host as without (but for the host's import entry), the table stays readable at the
// smallest window, the opened row stays in view, and the outreach form is
// seen without scrolling the panel. Expects dist/ to be built.
import assert from "node:assert/strict";
import { test } from "node:test";
import { settled, useWorkbench } from "./harness.mjs";
import { detailsPanel, form, openRow, queueRowsShown } from "./outreach_page.mjs";

const wb = useWorkbench();

// Rows wholly inside the main area's visible box, and whether the row with
// the given id is one of them.
const rowsInView = (page, id) =>
  page.evaluate((id) => {
    const main = document.querySelector("main").getBoundingClientRect();
    const inside = [...document.querySelectorAll("main tbody tr")].filter((row) => {
      const r = row.getBoundingClientRect();
      return r.top >= main.top && r.bottom <= main.bottom && r.height > 0;
    });
    return { count: inside.length, selected: inside.some((row) => row.dataset.rowId === id) };
  }, id);

for (const viewport of [
  { width: 1440, height: 900 },
  { width: 1024, height: 640 },
]) {
  test(`the first showing at ${viewport.width}×${viewport.height} is the same in the desktop host but for the import entry`, async () => {
    const shots = [];
    for (const host of [undefined, {}]) {
      await wb.withPage(
        async (page) => {
          await settled(page);
          if (host) {
            // The window draws its import entry in the sidebar's free space and
            // nothing else differs: with the entry hidden, the pixels are the same.
            await page.getByRole("button", { name: "Import panel…" }).waitFor();
            await page.addStyleTag({ content: ".import-entry { visibility: hidden; }" });
            await settled(page);
          }
          shots.push(await page.screenshot());
        },
        { viewport, host },
      );
    }
    assert.ok(shots[0].equals(shots[1]), "the two screenshots differ");
  });
}

test("at the smallest window the open details leave the table's columns readable", async () => {
  await wb.withPage(
    async (page) => {
      await openRow(page, 0);
      await settled(page);
      const headers = await page
        .getByRole("columnheader")
        .evaluateAll((cells) =>
          cells.map((c) => ({ text: c.textContent, width: c.clientWidth, height: c.clientHeight })),
        );
      for (const h of headers) {
        // One line of 11-pixel capitals and the cell padding.
        assert.ok(h.height < 45, `${h.text}: ${h.height} pixels high`);
        assert.ok(h.width >= 80, `${h.text}: ${h.width} pixels wide`);
      }
      const first = await queueRowsShown(page).first().boundingBox();
      assert.ok(first.height < 120, `the first row is ${first.height} pixels high`);
    },
    { host: {}, viewport: { width: 1024, height: 640 } },
  );
});

test("a row opened with Enter stays in view and its outreach form shows at once", async () => {
  await wb.withPage(
    async (page) => {
      // The last row wholly in view, reached with the arrow keys.
      const before = await rowsInView(page, null);
      await queueRowsShown(page).first().focus();
      for (let i = 1; i < before.count; i++) await page.keyboard.press("ArrowDown");
      const id = await page.evaluate(() => document.activeElement.dataset.rowId);
      await page.keyboard.press("Enter");
      await form(page).record.waitFor();
      await settled(page);
      const after = await rowsInView(page, id);
      assert.ok(after.selected, "the opened row is in view");
      assert.ok(after.count > 3, `${after.count} rows in view`);

      const panel = await detailsPanel(page).boundingBox();
      const record = await form(page).record.boundingBox();
      assert.ok(record.y + record.height <= panel.y + panel.height, "Record is seen without scrolling");
      assert.equal(await detailsPanel(page).evaluate((p) => p.scrollTop), 0);
    },
    { host: {}, viewport: { width: 1366, height: 768 } },
  );
});

test("yes/no values read as words", async () => {
  await wb.withPage(async (page) => {
    await queueRowsShown(page).first().click();
    const licence = detailsPanel(page).locator("[data-detail='drilldown::licenseRequired']");
    assert.match(await licence.textContent(), /^(Yes|No)$/);
  });
});
