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

// Ages of the roster's lines at the given positions: right after a seed
// change, before the next frame, and once settled.
async function agesAroundSeedChange(page, seed, positions) {
  const now = await page.evaluate(
    async ({ seed, positions }) => {
      const field = document.querySelector('input[type="number"]');
      field.value = seed;
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((r) => setTimeout(r, 0)); // the view renders in a microtask
      return positions.map((i) => document.querySelectorAll("main tbody tr")[i]?.children[2].textContent);
    },
    { seed, positions },
  );
  await settled(page);
  const later = await page.evaluate(
    (positions) => positions.map((i) => document.querySelectorAll("main tbody tr")[i]?.children[2].textContent),
    positions,
  );
  return { now, later };
}

test("a new panel draws the lines in view first, following the scroll position", async () => {
  await wb.withPage(async (page) => {
    await controls(page).roster.click();
    await page.locator("main").getByText("Panel roster", { exact: true }).waitFor();
    await settled(page);
    // Scroll line 150 to the top of the main area; a new seed keeps the
    // roster where it is (names, and so the order, are the same in every panel).
    await page.evaluate(() => {
      const main = document.querySelector("main");
      const line = document.querySelectorAll("main tbody tr")[150];
      main.scrollTop += line.getBoundingClientRect().top - main.getBoundingClientRect().top;
    });
    await settled(page);
    const before = await page.evaluate(() =>
      [...document.querySelectorAll("main tbody tr")].map((r) => r.children[2].textContent),
    );
    // Seed 3 changes the ages of lines 0 and 151 (checked below).
    const { now, later } = await agesAroundSeedChange(page, "3", [0, 151]);
    assert.notEqual(later[0], before[0], "the new panel changed line 1");
    assert.notEqual(later[1], before[151], "the new panel changed the line in view");
    assert.equal(now[1], later[1], "the line in view is drawn at once");
    assert.equal(now[0], before[0], "a line far out of view waits for the next frame");
    assert.equal(await page.locator("main tbody tr").count(), 300);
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
