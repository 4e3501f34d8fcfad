// The work queue and the frame around it, driven in Chromium under the
// document's security policy. Expects dist/ to be built.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  artifactsDir,
  assertSameColor,
  controls,
  eventually,
  footer,
  queueCount,
  queueRows,
  queueSnapshot,
  rgba,
  settled,
  tableRows,
  useWorkbench,
} from "./harness.mjs";

const wb = useWorkbench();

const siteCodes = [
  "BLADDER",
  "BRAIN",
  "BREAST",
  "CERVICAL",
  "CRC",
  "ENDOMETRIAL",
  "GASTRIC",
  "HNSCC",
  "KIDNEY",
  "LEUKEMIA",
  "LIVER",
  "LUNG",
  "LYMPHOMA",
  "MESOTHELIOMA",
  "MYELOMA",
  "ORAL",
  "OVARIAN",
  "PANCREATIC",
  "PROSTATE",
  "SARCOMA",
  "SKIN",
  "TESTICULAR",
  "THYROID",
];

// Waits for the count line to leave `previous` and returns the new one.
async function countChangedFrom(page, previous) {
  return eventually(async () => {
    const now = await queueCount(page);
    assert.notEqual(now.line, previous);
    return now;
  });
}

// Rows shown, footer and count line agree: min(total, 200) rows, a footer
// naming the total exactly when it is above 200.
async function assertCapConsistent(page) {
  const { rows: total } = await queueCount(page);
  const rows = await tableRows(page);
  assert.equal(rows.length, Math.min(total, 200), "table rows");
  if (total > 200) {
    assert.equal(await footer(page).textContent(), `Showing first 200 of ${total.toLocaleString("en-US")} rows.`);
  } else {
    assert.equal(await footer(page).count(), 0, `no footer with ${total} rows`);
  }
  return total;
}

test("first showing of seed 0", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    await settled(page);

    mkdirSync(artifactsDir, { recursive: true });
    await page.screenshot({ path: join(artifactsDir, "workbench.png") });

    assert.equal(await page.title(), "Tavrin Health");
    await page
      .getByText("Local evaluation build — panel and rules run on this computer (not a website wrapper).")
      .waitFor();
    await page.locator("main").getByText("Work queue", { exact: true }).waitFor();

    assert.equal((await queueCount(page)).line, "1,000 patients · 3,602 rows shown");
    assert.equal(await footer(page).textContent(), "Showing first 200 of 3,602 rows.");

    const headers = (await page.getByRole("columnheader").allTextContents()).map((s) => s.trim());
    assert.deepEqual(headers, ["Patient", "Site", "Status", "Risk / eligibility", "Priority"]);

    const rows = await queueRows(page);
    assert.equal(rows.length, 200);
    const first = rows[0];
    assert.deepEqual(
      [first.name, first.idLine, first.siteLabel, first.siteCode, first.status, first.priority],
      ["Patel, Priya", "300009 · 48F", "Breast cancer (screening)", "BREAST", "Overdue", 98],
    );
    for (let i = 1; i < rows.length; i++) {
      assert.ok(rows[i].priority <= rows[i - 1].priority, `priority order at row ${i + 1}`);
      assert.ok(!["Satisfied", "N/A"].includes(rows[i].status), `row ${i + 1} is actionable`);
    }

    // The overdue badge: seed 0 has over nine overdue rows, so it reads 9.
    assert.match(await c.workQueue.textContent(), /^\s*Work queue\s*9\s*$/);
    assert.equal(await c.workQueue.getAttribute("aria-current"), "page");
    assert.match(await c.roster.textContent(), /^\s*Panel roster\s*$/);
    assert.notEqual(await c.roster.getAttribute("aria-current"), "page");

    assert.equal(await c.seed.inputValue(), "0");
    assert.equal(await c.search.inputValue(), "");
    assert.equal(await c.search.getAttribute("placeholder"), "Search name or MRN…");
    assert.equal(await c.status.inputValue(), "actionable");
    assert.equal(await c.site.inputValue(), "all");

    const statusOptions = await c.status.locator("option").evaluateAll((os) => os.map((o) => [o.value, o.textContent]));
    assert.deepEqual(statusOptions, [
      ["all", "All statuses"],
      ["actionable", "Actionable only"],
      ["overdue", "Overdue"],
      ["due", "Due"],
      ["unknown", "Unknown"],
      ["satisfied", "Satisfied"],
    ]);
    const siteOptions = await c.site.locator("option").evaluateAll((os) => os.map((o) => [o.value, o.textContent]));
    assert.deepEqual(siteOptions, [["all", "All cancer sites"], ...siteCodes.map((s) => [s, s])]);
  });
});

// Each case enters text into the seed field, then checks what the field shows
// and that the queue is the one of the seed that text stands for. `from` sets
// a seed first so that a return to seed 0 is visible; `same` is the text whose
// panel must be shown (entered afterwards as a plain number).
describe("seed field", () => {
  const cases = [
    { enter: "7.5", field: "7", same: "7" },
    { from: "7", enter: "", field: "0", same: "0" },
    { enter: "007", field: "007", same: "7" },
    { enter: "1e3", field: "1e3", same: "1000" },
    { enter: "2000000000", field: "1000000000", same: "1000000000" },
    { from: "7", type: "1e", field: "0", same: "0" },
    { from: "7", type: "-", field: "0", same: "0" },
  ];
  for (const k of cases) {
    const what = k.type !== undefined ? `typing ${JSON.stringify(k.type)}` : `entering ${JSON.stringify(k.enter)}`;
    test(`${what}${k.from ? ` after seed ${k.from}` : ""} shows ${k.field} and the panel of seed ${k.same}`, async () => {
      await wb.withPage(async (page) => {
        const { seed } = controls(page);
        const seed0 = await queueSnapshot(page);
        if (k.from) {
          await seed.fill(k.from);
          await settled(page);
          assert.notDeepEqual(await queueSnapshot(page), seed0, `seed ${k.from} shows another queue than seed 0`);
        }
        if (k.type !== undefined) {
          await seed.selectText();
          await page.keyboard.type(k.type);
        } else {
          await seed.fill(k.enter);
        }
        await eventually(async () => assert.equal(await seed.inputValue(), k.field));
        await settled(page);
        const shown = await queueSnapshot(page);

        if (k.same === "0") {
          assert.deepEqual(shown, seed0);
          return;
        }
        assert.notDeepEqual(shown, seed0, `seed ${k.same} shows another queue than seed 0`);
        await seed.fill(k.same);
        await settled(page);
        assert.deepEqual(await queueSnapshot(page), shown);
        assert.equal(await seed.inputValue(), k.same);
      });
    });
  }
});

test("status choices select rows of that status, most urgent first", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    const counts = { actionable: (await queueCount(page)).rows };
    const labels = { overdue: "Overdue", due: "Due", unknown: "Unknown", satisfied: "Satisfied" };
    for (const status of ["all", "overdue", "due", "unknown", "satisfied"]) {
      await c.status.selectOption(status);
      await settled(page);
      assert.equal(await c.status.inputValue(), status);
      counts[status] = await assertCapConsistent(page);
      const rows = await queueRows(page);
      for (let i = 0; i < rows.length; i++) {
        if (labels[status]) assert.equal(rows[i].status, labels[status], `${status}: row ${i + 1}`);
        if (i === 0) continue;
        const [a, b] = [rows[i - 1], rows[i]];
        assert.ok(b.priority <= a.priority, `${status}: priority order at row ${i + 1}`);
        // Equal scores keep panel order, which is record number order.
        if (b.priority === a.priority) assert.ok(b.mrn >= a.mrn, `${status}: patient order at row ${i + 1}`);
      }
    }
    assert.equal(counts.all, 4999);
    assert.equal(counts.overdue, 1039);
    assert.ok(counts.actionable >= counts.overdue + counts.due + counts.unknown);
    assert.ok(counts.all >= counts.actionable + counts.satisfied);

    await c.status.selectOption("all");
    await eventually(async () => assert.equal((await queueCount(page)).line, "1,000 patients · 4,999 rows shown"));
    assert.equal(await footer(page).textContent(), "Showing first 200 of 4,999 rows.");
  });
});

test("a site choice lists only that site and survives a change of seed", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    const before = (await queueCount(page)).line;
    await c.site.selectOption("LUNG");
    const lung0 = await countChangedFrom(page, before);
    assert.ok(lung0.rows > 0);
    await assertCapConsistent(page);
    for (const row of await queueRows(page)) assert.equal(row.siteCode, "LUNG");

    const lungSeed0 = await queueSnapshot(page);
    await c.seed.fill("7");
    await settled(page);
    assert.notDeepEqual(await queueSnapshot(page), lungSeed0, "seed 7 shows its own panel");
    assert.equal(await c.site.inputValue(), "LUNG");
    assert.equal(await c.status.inputValue(), "actionable");
    await assertCapConsistent(page);
    const rows = await queueRows(page);
    assert.ok(rows.length > 0);
    for (const row of rows) assert.equal(row.siteCode, "LUNG");
  });
});

describe("search", () => {
  test("surrounding spaces and capitals match as if trimmed and lower-cased", async () => {
    await wb.withPage(async (page) => {
      const c = controls(page);
      await c.status.selectOption("all");
      await eventually(async () => assert.equal((await queueCount(page)).rows, 4999));

      await c.search.fill("chen");
      const plain = await countChangedFrom(page, "1,000 patients · 4,999 rows shown");
      const plainRows = await queueRows(page);
      assert.ok(plain.rows > 0);
      for (const row of plainRows) assert.match(row.name, /chen/i);

      await c.search.fill("  CHEN ");
      await settled(page);
      assert.equal(await c.search.inputValue(), "  CHEN ", "the field keeps the text as typed");
      assert.deepEqual(await queueCount(page), plain);
      assert.deepEqual(await queueRows(page), plainRows);
    });
  });

  const cases = [
    {
      q: "P-0042",
      check(rows) {
        assert.ok(rows.length >= 4 && rows.length <= 6, `${rows.length} rows`);
        for (const row of rows) assert.equal(row.mrn, "300042");
      },
    },
    {
      q: "0042",
      check(rows) {
        for (const row of rows) assert.ok(row.mrn.includes("0042"), row.mrn);
        const mrns = new Set(rows.map((r) => r.mrn));
        assert.ok(mrns.has("300042") && mrns.has("300420"), [...mrns].join(" "));
      },
    },
  ];
  for (const k of cases) {
    test(`${JSON.stringify(k.q)} under all statuses`, async () => {
      await wb.withPage(async (page) => {
        const c = controls(page);
        await c.status.selectOption("all");
        await eventually(async () => assert.equal((await queueCount(page)).rows, 4999));
        await c.search.fill(k.q);
        const { rows: total } = await countChangedFrom(page, "1,000 patients · 4,999 rows shown");
        assert.equal(await assertCapConsistent(page), total);
        k.check(await queueRows(page));
      });
    });
  }

  test("a search matching nothing shows the empty state", async () => {
    await wb.withPage(async (page) => {
      const c = controls(page);
      await c.search.fill("no such patient");
      await eventually(async () => assert.equal((await queueCount(page)).line, "1,000 patients · 0 rows shown"));
      await page.getByText("No rows match your filters.", { exact: true }).waitFor();
      assert.equal(await page.locator("main table").count(), 0);
      assert.equal(await footer(page).count(), 0);
    });
  });
});

test("the table shows at most 200 rows and a footer only beyond 200", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    const choices = [
      { status: "all", site: "all", q: "chen" },
      { status: "all", site: "LUNG", q: "chen" },
      { status: "satisfied", site: "BREAST", q: "" },
      { status: "overdue", site: "all", q: "" },
      { status: "actionable", site: "CRC", q: "" },
    ];
    const totals = [];
    for (const choice of choices) {
      await c.status.selectOption(choice.status);
      await c.site.selectOption(choice.site);
      await c.search.fill(choice.q);
      await settled(page);
      totals.push(await assertCapConsistent(page));
    }
    // The cases reach both sides of the cap.
    assert.ok(
      totals.some((t) => t > 0 && t <= 200),
      totals.join(" "),
    );
    assert.ok(
      totals.some((t) => t > 200),
      totals.join(" "),
    );

    // One row: a single patient's single site; the count has no singular form.
    await c.status.selectOption("all");
    await c.site.selectOption("all");
    await c.search.fill("P-0042");
    await settled(page);
    const [firstRow] = await queueRows(page);
    await c.site.selectOption(firstRow.siteCode);
    await eventually(async () => assert.equal((await queueCount(page)).line, "1,000 patients · 1 rows shown"));
    assert.equal((await tableRows(page)).length, 1);
    assert.equal(await footer(page).count(), 0);
  });
});

test("only the main area scrolls", async () => {
  await wb.withPage(async (page) => {
    const banner = page.locator("header").first();
    const geometry = () =>
      page.evaluate(() => {
        const main = document.querySelector("main");
        return {
          pageHeight: document.scrollingElement.scrollHeight,
          windowHeight: window.innerHeight,
          pageScroll: window.scrollY,
          mainOverflows: main.scrollHeight > main.clientHeight,
          mainScroll: main.scrollTop,
        };
      });
    const start = await geometry();
    assert.equal(start.pageHeight, start.windowHeight);
    assert.ok(start.mainOverflows, "200 rows overflow the main area");
    const bannerTop = (await banner.boundingBox()).y;
    const asideBox = await page.locator("aside").boundingBox();

    await page.locator("main").hover();
    await page.mouse.wheel(0, 3000);
    await eventually(async () => assert.ok((await geometry()).mainScroll > 0, "the main area scrolled"));
    const end = await geometry();
    assert.equal(end.pageScroll, 0);
    assert.equal(end.pageHeight, end.windowHeight);
    assert.equal((await banner.boundingBox()).y, bannerTop);
    assert.deepEqual(await page.locator("aside").boundingBox(), asideBox);
  });
});

test("theme: capitals, badge colours and hover", async () => {
  await wb.withPage(async (page) => {
    const c = controls(page);
    const style = (locator, ...props) =>
      locator.evaluate((el, props) => {
        const s = getComputedStyle(el);
        return Object.fromEntries(props.map((p) => [p, s.getPropertyValue(p)]));
      }, props);

    // Capitals with .025em letter spacing on the seed label and the table
    // headers; the seed field's own text is not in capitals.
    const label = c.seed.locator("xpath=ancestor::label");
    const labelStyle = await style(label, "text-transform", "letter-spacing", "font-size");
    assert.equal(labelStyle["text-transform"], "uppercase");
    const spacing = parseFloat(labelStyle["letter-spacing"]) / parseFloat(labelStyle["font-size"]);
    assert.ok(Math.abs(spacing - 0.025) < 0.001, `letter spacing ${labelStyle["letter-spacing"]}`);
    assert.equal((await style(c.seed, "text-transform"))["text-transform"], "none");
    for (const header of await page.getByRole("columnheader").all()) {
      assert.equal((await style(header, "text-transform"))["text-transform"], "uppercase");
    }

    // The badge is white at 20 % on the active button and red 600 on the
    // inactive one.
    const badge = c.workQueue.getByText("9", { exact: true });
    const badgeColor = async () => rgba(page, (await style(badge, "background-color"))["background-color"]);
    assertSameColor(await badgeColor(), await rgba(page, "color-mix(in oklab, #fff 20%, transparent)"), "active badge");
    await c.roster.click();
    await eventually(async () => assert.equal(await c.roster.getAttribute("aria-current"), "page"));
    await eventually(async () =>
      assertSameColor(await badgeColor(), await rgba(page, "oklch(57.7% .245 27.325)"), "inactive badge"),
    );
    await c.workQueue.click();
    await page.locator("main table").waitFor();

    // Under a mouse pointer a body row changes colour.
    const row = page.locator("main table td").nth(10).locator("xpath=..");
    await page.mouse.move(1, 1);
    const plain = (await style(row, "background-color"))["background-color"];
    await row.hover();
    await eventually(async () => assert.notEqual((await style(row, "background-color"))["background-color"], plain));
  });
});
