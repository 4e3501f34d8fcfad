// How the two tables are drawn: table semantics in the browser's own
// accessibility tree, every row in the document once drawn, the rows in view
// drawn first wherever the main area is scrolled. Expects dist/ to be built.
import assert from "node:assert/strict";
import { test } from "node:test";
import { controls, settled, useWorkbench } from "./harness.mjs";

const wb = useWorkbench();

// Roles of the browser's accessibility tree under the main area's table.
async function tableRoles(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const table = nodes.find((n) => n.role?.value === "table");
  const counts = {};
  const names = [];
  const walk = (node) => {
    const role = node.role?.value;
    counts[role] = (counts[role] ?? 0) + 1;
    // The names come as shown, in capitals.
    if (role === "columnheader") names.push(node.name?.value.toLowerCase());
    for (const id of node.childIds ?? []) walk(byId.get(id));
  };
  if (table) walk(table);
  return { counts, headers: names };
}

test("both tables expose a table with headers, rows and cells to assistive technology", async () => {
  await wb.withPage(async (page) => {
    await settled(page);
    const queue = await tableRoles(page);
    assert.deepEqual(queue.headers, ["patient", "site", "status", "risk / eligibility", "priority"]);
    assert.equal(queue.counts.table, 1);
    assert.equal(queue.counts.row, 201, "the header row and 200 body rows");
    assert.equal(queue.counts.cell, 1000);

    await controls(page).roster.click();
    await page.locator("main").getByText("Panel roster", { exact: true }).waitFor();
    await settled(page);
    const roster = await tableRoles(page);
    assert.deepEqual(roster.headers, ["name", "mrn", "age", "department", "pcp"]);
    assert.equal(roster.counts.row, 301);
    assert.equal(roster.counts.cell, 1500);
  });
});

// Changes the search text and reads, right after the update and before the
// next frame, the row ids at the given positions; then again once settled.
async function idsAroundUpdate(page, text, positions) {
  const now = await page.evaluate(
    async ({ text, positions }) => {
      const search = document.querySelector('input[type="search"]');
      search.value = text;
      search.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((r) => setTimeout(r, 0)); // the view renders in a microtask
      const rows = document.querySelectorAll("main tbody tr");
      return { count: rows.length, ids: positions.map((i) => rows[i]?.dataset.rowId) };
    },
    { text, positions },
  );
  await settled(page);
  const later = await page.evaluate((positions) => {
    const rows = document.querySelectorAll("main tbody tr");
    return { count: rows.length, ids: positions.map((i) => rows[i]?.dataset.rowId) };
  }, positions);
  return { now, later };
}

test("a new selection draws the rows in view first, following the scroll position", async () => {
  await wb.withPage(async (page) => {
    await settled(page);
    // Scroll row 150 to the top of the main area.
    await page.evaluate(() => {
      const main = document.querySelector("main");
      const row = document.querySelectorAll("main tbody tr")[150];
      main.scrollTop += row.getBoundingClientRect().top - main.getBoundingClientRect().top;
    });
    await settled(page);
    const before = await page.evaluate(() =>
      [...document.querySelectorAll("main tbody tr")].map((r) => r.dataset.rowId),
    );

    // "o" keeps well over 200 actionable rows, without the first one.
    const { now, later } = await idsAroundUpdate(page, "o", [0, 151]);
    assert.equal(later.count, 200, "every row is drawn by the frame after");
    assert.notEqual(later.ids[0], before[0], "the selection changed the first row");
    assert.notEqual(later.ids[1], before[151], "the selection changed the row in view");
    assert.equal(now.ids[1], later.ids[1], "the row in view is drawn at once");
    assert.equal(now.ids[0], before[0], "a row far out of view waits for the next frame");

    // Scrolled back to the top, the top rows come first.
    await page.evaluate(() => (document.querySelector("main").scrollTop = 0));
    await settled(page);
    const top = await idsAroundUpdate(page, "e", [0, 190]);
    assert.equal(top.now.ids[0], top.later.ids[0]);
    assert.equal(top.later.count, 200);
  });
});

test("the roster draws the lines in view when it opens and all 300 a frame later", async () => {
  await wb.withPage(async (page) => {
    const counts = await page.evaluate(async () => {
      const roster = [...document.querySelectorAll("nav button")].find((b) => b.textContent.startsWith("Panel roster"));
      roster.click();
      await new Promise((r) => setTimeout(r, 0));
      const first = document.querySelectorAll("main tbody tr");
      const main = document.querySelector("main").getBoundingClientRect();
      const last = first[first.length - 1].getBoundingClientRect();
      return { first: first.length, fillsView: last.bottom >= main.bottom };
    });
    assert.ok(counts.first < 300, `drawn at once: ${counts.first}`);
    assert.ok(counts.fillsView, "the lines drawn at once fill the main area");
    await settled(page);
    assert.equal(await page.locator("main tbody tr").count(), 300);
  });
});
