// The panel roster and the navigation between the two views. Expects dist/
// to be built.
import assert from "node:assert/strict";
import { test } from "node:test";
import { controls, eventually, queueCount, queueSnapshot, settled, tableRows, useWorkbench } from "./harness.mjs";

const wb = useWorkbench();

const rosterCount = (page) => page.getByText(/^[\d,]+ patients on the local panel$/).textContent();

async function openRoster(page) {
  const c = controls(page);
  await c.roster.click();
  await page.locator("main").getByText("Panel roster", { exact: true }).waitFor();
  await settled(page);
}

// Roster lines as {name, mrn, age, dept, pcp}.
async function rosterRows(page) {
  return (await tableRows(page)).map((cells) => {
    const [name, mrn, age, dept, pcp] = cells.map((c) => c.join(" "));
    return { name, mrn, age: Number(age), dept, pcp };
  });
}

test("the roster lists the first 300 patients by name", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    await openRoster(page);

    assert.equal(await c.roster.getAttribute("aria-current"), "page");
    assert.notEqual(await c.workQueue.getAttribute("aria-current"), "page");
    assert.equal(await rosterCount(page), "1,000 patients on the local panel");
    const headers = (await page.getByRole("columnheader").allTextContents()).map((s) => s.trim());
    assert.deepEqual(headers, ["Name", "MRN", "Age", "Department", "PCP"]);

    const rows = await rosterRows(page);
    assert.equal(rows.length, 300);
    assert.equal(rows[0].name, "Adams, Ana");
    assert.equal(rows[299].name, "Ingram, Grace");
    assert.equal(new Set(rows.map((r) => r.mrn)).size, 300, "one line per patient");
    const collator = new Intl.Collator("en-US");
    for (let i = 1; i < rows.length; i++) {
      assert.ok(collator.compare(rows[i - 1].name, rows[i].name) <= 0, `name order at line ${i + 1}`);
    }
    for (const row of rows) {
      assert.match(row.mrn, /^3\d{5}$/);
      assert.ok(Number.isInteger(row.age) && row.age > 0, `age of ${row.name}`);
      assert.ok(row.dept && row.pcp, `department and clinician of ${row.name}`);
    }
    // The footer tells that names after Ingram, Grace are left out.
    assert.equal(await page.getByText(/Ingram, Hannah/).count(), 0);
    assert.equal(await page.getByText(/^Showing first/).textContent(), "Showing first 300 of 1,000 patients");
  });
});

test("a seed change while the roster shows redraws it from the new panel", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    await openRoster(page);
    const seed0 = await rosterRows(page);

    await c.seed.fill("7");
    await settled(page);
    assert.equal(await c.roster.getAttribute("aria-current"), "page", "the roster stays open");
    assert.equal(await rosterCount(page), "1,000 patients on the local panel");
    const seed7 = await rosterRows(page);
    assert.equal(seed7.length, 300);
    // Names, record numbers, departments and clinicians belong to the patient;
    // ages come from the seed.
    const strip = (rows) => rows.map(({ age, ...rest }) => rest);
    assert.deepEqual(strip(seed7), strip(seed0));
    assert.notDeepEqual(
      seed7.map((r) => r.age),
      seed0.map((r) => r.age),
    );
  });
});

test("going to the roster and back keeps the search, status and site", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    await c.search.fill("an");
    await c.status.selectOption("due");
    await c.site.selectOption("BREAST");
    await settled(page);
    const before = await queueSnapshot(page);
    assert.notEqual(before.line, "1,000 patients · 3,602 rows shown");

    await openRoster(page);
    assert.equal(await c.search.count(), 0, "the queue's filters belong to the work queue");
    await c.workQueue.click();
    await eventually(async () => assert.equal(await c.workQueue.getAttribute("aria-current"), "page"));
    assert.notEqual(await c.roster.getAttribute("aria-current"), "page");
    await settled(page);

    assert.equal(await c.search.inputValue(), "an");
    assert.equal(await c.status.inputValue(), "due");
    assert.equal(await c.site.inputValue(), "BREAST");
    assert.deepEqual(await queueSnapshot(page), before);
    assert.equal((await queueCount(page)).patients, 1000);
  });
});
