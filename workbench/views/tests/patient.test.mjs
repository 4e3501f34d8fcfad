// The patient view (from a queue row and from the roster), the roster's search
// and "Show … more" on both lists. A patient's rows are compared with the
// command-line tool's queue for the patient's MRN. Expects dist/ and the
// release build of tavrin-panel.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { describe, test } from "node:test";
import { controls, eventually, queueRows, repoRoot, settled, tableRows, useWorkbench } from "./harness.mjs";

const cli = join(repoRoot, "build/release/tools/tavrin-panel/tavrin-panel");
const cliRows = (seed, mrn) =>
  JSON.parse(
    execFileSync(cli, ["queue", "--seed", String(seed), "--search", mrn, "--status", "all", "--format", "json"], {
      encoding: "utf8",
      maxBuffer: 1 << 28,
    }),
  );

const wb = useWorkbench();

const patientTable = (page) => page.getByRole("table", { name: /^Screening rows of / });
const detailsPanel = (page) => page.getByRole("complementary", { name: /·/ });
const rosterSearch = (page) => page.getByRole("searchbox", { name: "Search patients by name or MRN" });
const focused = (page) =>
  page.evaluate(() => {
    const row = document.activeElement?.closest("tr");
    return row?.dataset.rowId ?? row?.dataset.patientId ?? document.activeElement?.tagName;
  });

// What the patient view shows: its heading lines and each row's id and status chip.
async function patientShown(page) {
  await patientTable(page).waitFor();
  await settled(page);
  return page.evaluate(() => ({
    heading: [...document.querySelectorAll(".patient-view > h1, .patient-view > p")].map((e) => e.textContent),
    rows: [...document.querySelectorAll(".patient-table tbody tr")].map((tr) => ({
      id: tr.dataset.rowId,
      status: tr.querySelector(".chip").textContent,
      dates: [...tr.querySelectorAll(".mono-cell")].map((td) => td.textContent),
    })),
  }));
}

async function statusLabels(page) {
  await controls(page).status.waitFor();
  return page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll("select[aria-label=Status] option")].map((o) => [o.value, o.text]),
    ),
  );
}

// The patient view's rows are the tool's rows for the MRN, in its order, with
// status, due date and last evidence as the tool gives them.
function assertSameRows(shown, expected, labels) {
  assert.deepEqual(
    shown.rows.map((r) => r.id),
    expected.map((r) => r.id),
  );
  shown.rows.forEach((row, i) => {
    assert.equal(row.status, labels[expected[i].status] ?? row.status, `status of ${row.id}`);
    assert.deepEqual(row.dates, [expected[i].dueBy ?? "—", expected[i].lastEvidenceOn ?? "—"], `dates of ${row.id}`);
  });
  const p = expected[0];
  assert.deepEqual(shown.heading, [
    p.patientName,
    `MRN ${p.mrn} · ${p.age}${p.sex}`,
    `Primary care: ${p.pcpName} · ${p.department}`,
  ]);
}

describe("patient view", () => {
  test("a click on a queue row's name opens the patient; Escape closes details, then the patient", async () => {
    await wb.withPage(async (page) => {
      const c = controls(page);
      await c.seed.fill("7");
      await settled(page);
      const labels = await statusLabels(page);
      const third = (await queueRows(page))[2];
      const rowId = await page.locator("main tbody tr").nth(2).getAttribute("data-row-id");
      await page.locator("main tbody tr").nth(2).locator(".patient-name").click();
      const shown = await patientShown(page);
      const expected = cliRows(7, third.mrn);
      assert.ok(expected.length >= 4, "a patient has several rows");
      assertSameRows(shown, expected, labels);
      assert.equal(await focused(page), expected[0].id, "the first row takes the focus");
      assert.ok(
        (await page.evaluate(() => performance.getEntriesByName("patient", "measure").length)) > 0,
        "the patient is timed",
      );

      // Each row opens its details, also one the queue's choice leaves out.
      const last = expected.at(-1).id;
      await page.keyboard.press("End");
      await page.keyboard.press("Enter");
      await detailsPanel(page).waitFor();
      assert.equal(await page.locator(".patient-table tr.row-selected").getAttribute("data-row-id"), last);
      await page.keyboard.press("Escape");
      await eventually(async () => assert.equal(await detailsPanel(page).count(), 0));
      assert.equal(await focused(page), last);

      await page.keyboard.press("Escape");
      await eventually(async () => assert.equal(await patientTable(page).count(), 0));
      assert.equal(await focused(page), rowId, "the focus is back on the row that opened the patient");
      assert.equal((await queueRows(page))[2].mrn, third.mrn);

      // A new seed closes the patient and leaves the focus in the seed field.
      await page.keyboard.press("p");
      await patientTable(page).waitFor();
      await c.seed.fill("8");
      await eventually(async () => assert.equal(await patientTable(page).count(), 0));
      await settled(page);
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("type")), "number");
    });
  });

  test('"p" on a focused queue row and Enter on a roster line open the patient', async () => {
    await wb.withPage(async (page) => {
      const labels = await statusLabels(page);
      const first = page.locator("main tbody tr").first();
      const mrn = (await queueRows(page))[0].mrn;
      await first.focus();
      await page.keyboard.press("p");
      assertSameRows(await patientShown(page), cliRows(0, mrn), labels);
      await page.getByRole("button", { name: "Back to work queue" }).click();
      await eventually(async () => assert.equal(await patientTable(page).count(), 0));
      assert.equal(await focused(page), await first.getAttribute("data-row-id"));

      await controls(page).roster.click();
      await settled(page);
      const line = page.locator("main tbody tr").nth(5);
      const [name, lineMrn] = (await tableRows(page))[5].map((c) => c.join(" "));
      await line.focus();
      await page.keyboard.press("Enter");
      const shown = await patientShown(page);
      assert.equal(shown.heading[0], name);
      assertSameRows(shown, cliRows(0, lineMrn), labels);
      await page.keyboard.press("Escape");
      await eventually(async () => assert.equal(await patientTable(page).count(), 0));
      assert.equal(await focused(page), await line.getAttribute("data-patient-id"));
    });
  });

  test("in the desktop window a row shows its latest outreach step as the queue does", async () => {
    const event = { id: 1, seed: 0, rowId: "p-0009-BREAST", kind: "scheduled", date: "2027-01-15" };
    await wb.withPage(
      async (page) => {
        await controls(page).roster.click();
        await rosterSearch(page).fill("300009");
        await page.locator("main tbody tr").first().click();
        await patientTable(page).waitFor();
        await eventually(async () =>
          assert.deepEqual(
            await page
              .locator(".patient-table tbody tr")
              .evaluateAll((rows) =>
                rows.map((tr) => [tr.dataset.rowId, tr.querySelector(".outreach-line")?.textContent]),
              ),
            cliRows(0, "300009").map((r) => [r.id, r.id === event.rowId ? "Scheduled 2027-01-15" : undefined]),
          ),
        );
      },
      {
        host: {
          today: "2026-12-15",
          events: [{ ...event, recordedAt: "2026-12-15T09:30:00.000Z", recordedBy: "alex" }],
        },
      },
    );
  });

  test("the patient view and its open details pass an accessibility audit", async () => {
    const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
    await wb.withPage(async (page) => {
      await page.locator("main tbody tr").first().locator(".patient-name").click();
      await patientShown(page);
      await page.evaluate(axeSource);
      const audit = async () => {
        const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
        return violations.map((v) => `${v.id}: ${v.help} (${v.nodes.length}: ${v.nodes[0]?.target})`);
      };
      assert.deepEqual(await audit(), [], "patient view");
      await page.keyboard.press("Enter");
      await detailsPanel(page).waitFor();
      assert.deepEqual(await audit(), [], "patient view with details");
    });
  });
});

describe("roster search", () => {
  const lines = async (page) => (await tableRows(page)).map(([name, mrn]) => `${name.join(" ")} ${mrn.join(" ")}`);
  test("finds a patient by either name order and by MRN, kept across a reload", async () => {
    await wb.withPage(async (page) => {
      await controls(page).roster.click();
      await settled(page);
      const cases = [
        ["Rivera, Ana", ["Rivera, Ana 300001"]],
        ["ana rivera", ["Rivera, Ana 300001"]],
        ["  300001 ", ["Rivera, Ana 300001"]],
        ["rivera ana", []],
      ];
      for (const [q, expected] of cases) {
        await rosterSearch(page).fill(q);
        await settled(page);
        assert.deepEqual(await lines(page), expected, q);
      }
      await rosterSearch(page).fill("Rivera");
      await settled(page);
      const riveras = await lines(page);
      assert.ok(riveras.length > 1 && riveras.every((l) => l.startsWith("Rivera, ")), riveras.join("; "));
      assert.equal(
        await page.locator(".roster-count").textContent(),
        `1,000 patients on the local panel · ${riveras.length} match the search`,
      );

      await page.locator("main").click({ position: { x: 5, y: 5 } });
      await page.keyboard.press("/");
      assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
        "Search patients by name or MRN",
      );
      await page.reload();
      await settled(page);
      assert.equal(await rosterSearch(page).inputValue(), "Rivera");
      assert.deepEqual(await lines(page), riveras);

      // A stored search that is not a text reads as none.
      await page.evaluate(() =>
        localStorage.setItem("tavrin.workbench.viewState", JSON.stringify({ view: "roster", rosterQ: 42 })),
      );
      await page.reload();
      await settled(page);
      assert.equal(await rosterSearch(page).inputValue(), "");
      assert.equal((await lines(page)).length, 300);
    });
  });
});

describe("show more", () => {
  test("reaches every queue row and every roster line", async () => {
    await wb.withPage(async (page) => {
      const c = controls(page);
      await c.status.selectOption("all");
      await settled(page);
      const expected = cliRows(0, "").map((r) => r.id);
      for (let shown = 200; shown < expected.length; shown += 200) {
        const footerText = `Showing first ${shown.toLocaleString("en-US")} of ${expected.length.toLocaleString("en-US")} rows.`;
        await page.getByText(footerText, { exact: true }).waitFor();
        await page.getByRole("button", { name: `Show ${Math.min(200, expected.length - shown)} more` }).click();
      }
      await eventually(async () =>
        assert.deepEqual(
          await page.evaluate(() => [...document.querySelectorAll("main tbody tr")].map((tr) => tr.dataset.rowId)),
          expected,
        ),
      );
      assert.equal(await page.getByText(/^Showing first/).count(), 0);
      await c.status.selectOption("actionable");
      await page.getByText(/^Showing first 200 of /).waitFor();

      await c.roster.click();
      await page.getByText("Showing first 300 of 1,000 patients", { exact: true }).waitFor();
      await page.getByRole("button", { name: "Show 200 more" }).click();
      await page.getByText("Showing first 500 of 1,000 patients", { exact: true }).waitFor();
      for (const more of [200, 200, 100]) await page.getByRole("button", { name: `Show ${more} more` }).click();
      await eventually(async () => assert.equal(await page.locator("main tbody tr").count(), 1000));
      assert.equal(await page.getByText(/^Showing first/).count(), 0);
    });
  });
});
