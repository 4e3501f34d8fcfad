// Importing a clinic's panel from the window: the quiet entry under the views
// opens a dialog, the host's file chooser picks the export, the progress shows
// until the import ends with its summary, and a cancel or a failure says that
// nothing changed. The fake host plays the desktop host's part. Expects dist/.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { describe, test } from "node:test";
import { eventually, settled, useWorkbench } from "./harness.mjs";
import { hostCalls } from "./fake_host.mjs";

const wb = useWorkbench();

const running = (bytesRead, resources, patients) => ({
  state: "running",
  bytesRead,
  bytesTotal: 4_000_000,
  resources,
  patients,
});
const summary = {
  files: ["Patient.ndjson", "Observation.ndjson"],
  bytes: 4_000_000,
  seconds: 0.4,
  patients: 60,
  resources: 303,
  stored: [
    { type: "Patient", count: 60 },
    { type: "Observation", count: 243 },
  ],
  otherTypes: [],
  skipped: [{ file: "Observation.ndjson", line: 12, entry: 0, message: "no subject" }],
  skippedCount: 3,
  warnings: [],
  warningCount: 0,
  duplicates: [],
  duplicateCount: 0,
  firstDay: "2023-03-09",
  lastDay: "2025-11-27",
};
const done = {
  state: "done",
  bytesRead: 4_000_000,
  bytesTotal: 4_000_000,
  resources: 303,
  patients: 60,
  panelId: "0123456789abcdef",
  summary,
};

const dialog = (page) => page.getByRole("dialog", { name: "Import a panel" });

describe("import a panel", () => {
  test("the entry opens the chooser, the progress shows, and the summary ends it", async () => {
    await wb.withPage(
      async (page) => {
        await page.getByRole("button", { name: "Import panel…" }).click();
        await dialog(page).getByRole("button", { name: "Choose a folder…" }).click();
        // The bar and its words are read at once: the next poll may come any time.
        await eventually(async () =>
          assert.deepEqual(
            await dialog(page).evaluate((d) => [
              d.querySelector("progress")?.getAttribute("value"),
              d.innerText.includes("1.0 MB of 4.0 MB · 100 resources · 0 patients"),
            ]),
            ["1000000", true],
          ),
        );
        await dialog(page).getByText("Imported 60 patients and 303 resources from 2 files.").waitFor();
        const text = await dialog(page).innerText();
        assert.match(text, /Its dates run from 2023-03-09 to 2025-11-27\./);
        assert.match(text, /3 resources were skipped:\s*Observation\.ndjson line 12: no subject\s*and 2 more/);
        assert.deepEqual(
          (await hostCalls(page, "panel_import_start")).map((c) => c.args),
          [{ mode: "folder" }],
        );
        await dialog(page).getByRole("button", { name: "Close" }).click();
        await eventually(async () => assert.equal(await dialog(page).count(), 0));
      },
      {
        host: {
          // The first progress is read five times (half a second), so that it is seen on a busy machine.
          imports: [{ statuses: [...Array(5).fill(running(1_000_000, 100, 0)), running(3_000_000, 250, 40), done] }],
        },
      },
    );
  });

  test("Cancel stops it and says nothing changed; a chooser closed without a choice starts nothing", async () => {
    await wb.withPage(
      async (page) => {
        await page.getByRole("button", { name: "Import panel…" }).click();
        await dialog(page).getByRole("button", { name: "Choose files…" }).click();
        await settled(page);
        assert.equal(await dialog(page).getByRole("progressbar").count(), 0, "nothing started");
        await dialog(page).getByRole("button", { name: "Choose files…" }).click();
        await dialog(page).getByRole("progressbar").waitFor();
        // While it runs, Escape does not close the dialog.
        await page.keyboard.press("Escape");
        assert.equal(await dialog(page).count(), 1);
        await dialog(page).getByRole("button", { name: "Cancel" }).click();
        await dialog(page).getByText("The import was cancelled. Nothing was changed.").waitFor();
        assert.equal((await hostCalls(page, "panel_import_cancel")).length, 1);
      },
      { host: { imports: [{ cancelled: true }, { statuses: [running(1_000_000, 100, 0)] }] } },
    );
  });

  test("a failed import says why and that nothing changed", async () => {
    await wb.withPage(
      async (page) => {
        await page.getByRole("button", { name: "Import panel…" }).click();
        await dialog(page).getByRole("button", { name: "Choose files…" }).click();
        await dialog(page)
          .getByText("The import failed: Patient.ndjson line 3: not JSON Nothing was changed.")
          .waitFor();
      },
      {
        host: {
          imports: [
            {
              statuses: [
                {
                  state: "failed",
                  bytesRead: 0,
                  bytesTotal: 10,
                  resources: 0,
                  patients: 0,
                  error: "Patient.ndjson line 3: not JSON",
                },
              ],
            },
          ],
        },
      },
    );
  });

  test("a plain browser has no import entry; the dialog passes an accessibility audit", async () => {
    await wb.withPage(async (page) => {
      await settled(page);
      assert.equal(await page.getByRole("button", { name: "Import panel…" }).count(), 0);
    });
    const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
    await wb.withPage(
      async (page) => {
        await page.getByRole("button", { name: "Import panel…" }).click();
        await dialog(page).getByRole("button", { name: "Choose a folder…" }).click();
        await dialog(page).getByRole("progressbar").waitFor();
        await page.evaluate(axeSource);
        const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
        assert.deepEqual(
          violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`),
          [],
        );
      },
      { host: { imports: [{ statuses: [running(1_000_000, 100, 0)] }] } },
    );
  });
});

describe("an imported panel in the page", () => {
  const panel = {
    id: "0123456789abcdef",
    name: "North clinic",
    importedAt: "2026-12-14T10:00:00Z",
    patients: 2,
    resources: 9,
    firstDay: "2020-01-01",
    lastDay: "2026-11-30",
  };
  const row = (patientId, patientName, mrn, siteCode) => ({
    id: `${patientId}-${siteCode}`,
    patientId,
    patientName,
    mrn,
    age: 61,
    sex: "F",
    siteCode,
    siteLabel: `${siteCode} screening`,
    status: "overdue",
    riskContext: "No test on record",
    priorityScore: 2000100,
    dueBy: "2026-01-01",
    lastEvidenceOn: "",
    daysOverdue: "348",
    pcp: "Dr. Ada Moss",
    department: "Family Medicine",
  });
  const host = {
    today: "2026-12-15",
    importedPanels: [panel],
    importedRows: [row("jane", "Doe, Jane", "MRN-1", "BREAST"), row("ana", "Díaz, Ana", "MRN-2", "CRC")],
  };

  test("chosen in the banner, its rows come from the host; the page's storage keeps no name or search text", async () => {
    await wb.withPage(
      async (page) => {
        const choice = page.getByRole("combobox", { name: "Panel" });
        await choice.selectOption(panel.id);
        await page.getByText("2 patients · 2 rows shown · as of 2026-12-15").waitFor();
        assert.equal(await page.getByLabel("Panel seed").count(), 0, "the seed field gives way to the choice");
        await page.getByRole("searchbox", { name: "Search name or MRN" }).fill("Doe");
        await page.getByText("2 patients · 1 rows shown · as of 2026-12-15").waitFor();
        await page.getByRole("button", { name: "Panel roster" }).click();
        await page.getByRole("searchbox", { name: "Search patients by name or MRN" }).fill("Díaz");
        await page.getByText("2 patients in the imported panel · 1 matches the search").waitFor();
        await settled(page);
        const storage = await page.evaluate(() => JSON.stringify({ ...localStorage }));
        assert.match(storage, /0123456789abcdef/, "the panel chosen is remembered by its id");
        assert.doesNotMatch(storage, /Doe|Jane|Díaz|Ana|MRN-|jane|ana-/);

        await page.reload();
        await page.getByText(/2 patients · 2 rows shown · as of/).waitFor();
        assert.equal(await page.getByRole("searchbox", { name: "Search name or MRN" }).inputValue(), "");
      },
      { host },
    );
  });

  test("a note typed on a row is asked about before another row, the patient or another view takes its place", async () => {
    await wb.withPage(
      async (page) => {
        await page.getByRole("combobox", { name: "Panel" }).selectOption(panel.id);
        await page.getByText("2 patients · 2 rows shown · as of 2026-12-15").waitFor();
        const details = page.getByRole("complementary", { name: /·/ });
        const note = details.getByRole("region", { name: "Outreach" }).getByRole("textbox", { name: "Note" });
        const question = page.getByRole("alertdialog");
        await page.locator('main tr[data-row-id="jane-BREAST"]').click();
        await note.fill("Left a message with her daughter");
        for (const leave of [
          () => page.locator('main tr[data-row-id="ana-CRC"]').click(),
          () => details.getByRole("button", { name: "Close details" }).click(),
          () => page.getByRole("button", { name: "Panel roster" }).click(),
        ]) {
          await leave();
          await question.getByText("Discard the unsaved note for Doe, Jane?").waitFor();
          await question.getByRole("button", { name: "Keep editing" }).click();
          assert.equal(await note.inputValue(), "Left a message with her daughter");
          await details.getByRole("heading", { name: /^Doe, Jane · / }).waitFor();
        }
        await page.locator('main tr[data-row-id="ana-CRC"]').click();
        await question.getByRole("button", { name: "Discard" }).click();
        await details.getByRole("heading", { name: /^Díaz, Ana · / }).waitFor();
        assert.equal(await note.inputValue(), "");
      },
      { host },
    );
  });

  test("the window's outreach choices, columns, counts and mailing work on its rows through the host", async () => {
    const scheduled = { ...row("ana", "Díaz, Ana", "MRN-2", "CRC"), handling: "scheduled", handlingDate: "2027-01-10" };
    await wb.withPage(
      async (page) => {
        await page.getByRole("combobox", { name: "Panel" }).selectOption(panel.id);
        await page.getByText("2 patients · 2 rows shown · as of 2026-12-15").waitFor();
        assert.equal(
          await page.locator('main tr[data-row-id="ana-CRC"] .outreach-line').textContent(),
          "Scheduled 2027-01-10",
        );
        const status = page.getByRole("combobox", { name: "Status" });
        await status.selectOption("needs_action");
        await eventually(async () =>
          assert.equal((await hostCalls(page, "panel_rows")).at(-1).args.status, "needs_action"),
        );
        await status.selectOption("actionable");

        await page.getByRole("button", { name: "Columns" }).click();
        await page.getByRole("checkbox", { name: "Due date" }).check();
        assert.equal(await page.getByRole("columnheader", { name: /Due date/ }).count(), 1);
        await page.getByRole("button", { name: "Counts" }).click();
        const counts = page.getByRole("table", { name: "Rows by status" });
        assert.equal(
          await counts
            .getByRole("row", { name: /Needs action/ })
            .getByRole("cell")
            .textContent(),
          "1",
        );

        await page.getByRole("button", { name: "Export for mailing" }).click();
        await page.getByText("Exported the mailing of 2 patients to /home/coordinator/mailing.csv.").waitFor();
        const asked = (await hostCalls(page, "panel_mailing_export")).at(-1).args;
        assert.deepEqual([asked.panelId, asked.status, asked.site], [panel.id, "actionable", "all"]);
        const rowsAsked = (await hostCalls(page, "panel_rows")).length;
        await page.getByRole("button", { name: "Mark letter sent for 2 patients…" }).click();
        await page.getByRole("button", { name: "Record 2 letters sent" }).click();
        await page.getByText("Recorded “Letter sent” for 2 rows of 2 patients.").waitFor();
        const recorded = (await hostCalls(page, "panel_outreach_record_rows")).map((c) => c.args);
        assert.deepEqual(recorded, [{ panelId: panel.id, rowIds: ["jane-BREAST", "ana-CRC"], kind: "letter_sent" }]);
        // The rows are asked again: what handles their gaps may have changed.
        await eventually(async () => assert.ok((await hostCalls(page, "panel_rows")).length > rowsAsked));
      },
      {
        host: {
          ...host,
          importedRows: [host.importedRows[0], scheduled],
          importedChoiceCounts: [
            { choice: "actionable", count: 2 },
            { choice: "needs_action", count: 1 },
            { choice: "scheduled", count: 1 },
            { choice: "deferred", count: 0 },
            { choice: "completed_elsewhere", count: 0 },
          ],
          mailingAnswer: {
            saved: true,
            path: "/home/coordinator/mailing.csv",
            patients: 2,
            rowIds: ["jane-BREAST", "ana-CRC"],
          },
        },
      },
    );
  });

  test("a name in the queue or a roster line opens the patient with every row; Escape goes back", async () => {
    await wb.withPage(
      async (page) => {
        await page.getByRole("combobox", { name: "Panel" }).selectOption(panel.id);
        await page.getByText("2 patients · 3 rows shown · as of 2026-12-15").waitFor();
        await page.locator('main tr[data-row-id="jane-CRC"] .patient-name').click();
        await page.getByRole("heading", { name: "Doe, Jane" }).waitFor();
        await page.getByText("MRN MRN-1 · 61F").waitFor();
        const table = page.getByRole("table", { name: "Screening rows of Doe, Jane" });
        assert.deepEqual(await table.locator("tbody tr").evaluateAll((rows) => rows.map((r) => r.dataset.rowId)), [
          "jane-BREAST",
          "jane-CRC",
        ]);
        // A row opens its details beside the patient.
        await table.locator('tr[data-row-id="jane-CRC"]').click();
        await eventually(async () => assert.equal((await hostCalls(page, "panel_row")).at(-1)?.args.rowId, "jane-CRC"));
        await page.keyboard.press("Escape");
        await page.keyboard.press("Escape");
        await page.getByText("2 patients · 3 rows shown · as of 2026-12-15").waitFor();
        assert.equal(await page.evaluate(() => document.activeElement?.dataset.rowId), "jane-CRC");

        await page.getByRole("button", { name: "Panel roster" }).click();
        const line = page.locator('main tr[data-patient-id="ana"]');
        await line.focus();
        await page.keyboard.press("Enter");
        await page.getByRole("heading", { name: "Díaz, Ana" }).waitFor();
        await page.getByRole("button", { name: "Back to roster" }).click();
        await page.getByText("2 patients in the imported panel").waitFor();
      },
      {
        host: {
          ...host,
          importedRows: [
            ...host.importedRows.slice(0, 1),
            row("jane", "Doe, Jane", "MRN-1", "CRC"),
            host.importedRows[1],
          ],
        },
      },
    );
  });

  test("the seed panel and an imported one draw one queue row and one patient view; an age not known reads —", async () => {
    // An element's tags, classes and roles, its text left out.
    const shape = (page, selector) =>
      page
        .locator(selector)
        .first()
        .evaluate((top) => {
          const of = (e) =>
            `${e.tagName}.${[...e.classList].sort().join(".")}[${e.getAttribute("role") ?? ""}](${[...e.children].map(of).join()})`;
          return of(top);
        });
    const drawn = async (page) => {
      const row = await shape(page, "main .queue-table tbody tr");
      const head = await page.locator("main .queue-table thead th").allTextContents();
      await page.locator("main .queue-table tbody tr .patient-name").first().click();
      await page.getByRole("table", { name: /^Screening rows of / }).waitFor();
      const patient = {
        parts: await page.locator(".patient-view > *").evaluateAll((parts) => parts.map((e) => e.tagName)),
        row: await shape(page, ".patient-table tbody tr"),
      };
      await page.keyboard.press("Escape");
      return { row, head, patient };
    };
    const unknownAge = { ...row("jane", "Doe, Jane", "MRN-1", "BREAST"), age: null };
    await wb.withPage(
      async (page) => {
        await page.getByText(/^1,000 patients · /).waitFor();
        const seed = await drawn(page);
        await page.getByRole("combobox", { name: "Panel" }).selectOption(panel.id);
        await page.getByText("2 patients · 2 rows shown · as of 2026-12-15").waitFor();
        assert.equal(
          await page.locator('main tr[data-row-id="jane-BREAST"] .cell-detail').first().textContent(),
          "MRN-1 · —F",
        );
        assert.deepEqual(await drawn(page), seed);
        await page.locator('main tr[data-row-id="jane-BREAST"] .patient-name').click();
        await page.getByText("MRN MRN-1 · —F").waitFor();
      },
      { host: { ...host, importedRows: [unknownAge, host.importedRows[1]] } },
    );
  });

  const measure = (name, siteCode, counts) => ({
    measure: name,
    title: `${name} measure`,
    siteCode,
    ...counts,
    performanceRate: counts.denominator ? counts.numerator / counts.denominator : null,
    openGaps: 1,
  });
  const withMeasures = {
    ...host,
    importedMeasures: [
      measure("breast", "BREAST", { initialPopulation: 1, denominator: 1, denominatorExclusion: 0, numerator: 0 }),
      measure("colorectal", "CRC", { initialPopulation: 1, denominator: 0, denominatorExclusion: 1, numerator: 0 }),
    ],
    importedPopulations: { "breast/denominator/2025": ["jane"], "colorectal/denominatorExclusion/2025": ["ana"] },
    importedSexReading:
      "1 patient has no sex extension: the breast and cervical measures leave them out; the worklist uses their recorded gender.",
  };

  test("a Measures count opens its patients' rows in the queue until the filter is lifted; the view passes an audit", async () => {
    const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
    await wb.withPage(
      async (page) => {
        await page.getByRole("combobox", { name: "Panel" }).selectOption(panel.id);
        await page.getByText("2 patients · 2 rows shown · as of 2026-12-15").waitFor();
        await page.getByRole("button", { name: /^Measures/ }).click();
        const year = page.getByRole("spinbutton", { name: "Year" });
        await year.fill("2025");
        await year.press("Enter");
        await page.getByText("Measurement period 2025-01-01 – 2025-12-31").waitFor();
        await page.getByText(withMeasures.importedSexReading).waitFor();
        await page.evaluate(axeSource);
        const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
        assert.deepEqual(
          violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`),
          [],
        );

        await page
          .getByRole("button", {
            name: "1 patient in the denominator exclusions of colorectal measure: show in the work queue",
          })
          .click();
        await page.getByText("Denominator exclusions of colorectal measure, 2025: 1 patient").waitFor();
        await page.getByText("2 patients · 1 rows shown · as of 2026-12-15").waitFor();
        assert.equal(await page.locator("main tbody tr").getAttribute("data-row-id"), "ana-CRC");
        const asked = (await hostCalls(page, "panel_rows")).at(-1).args;
        assert.deepEqual(
          [asked.status, asked.site, asked.population],
          ["all", "CRC", { measure: "colorectal", group: "denominatorExclusion", period: "2025" }],
        );

        // Back in Measures the year chosen is kept.
        await page.getByRole("button", { name: /^Measures/ }).click();
        await page.getByText("Measurement period 2025-01-01 – 2025-12-31").waitFor();
        await page.getByRole("button", { name: /^1 patient in the denominator of breast measure/ }).click();
        await page.getByText("Denominator of breast measure, 2025: 1 patient").waitFor();
        assert.equal(await page.locator("main tbody tr").getAttribute("data-row-id"), "jane-BREAST");

        await page.getByRole("button", { name: "Show every patient" }).click();
        await page.getByText("2 patients · 1 rows shown · as of 2026-12-15").waitFor();
        assert.equal(await page.locator(".population-note").count(), 0);
        assert.equal((await hostCalls(page, "panel_rows")).at(-1).args.population, undefined);
      },
      { host: withMeasures },
    );
  });
});
