// The outreach form of the details panel with the fake desktop host: one
// recording per press of Record, the host's texts next to the fields they
// concern, the note's length, messages that leave with their row, and the
// export of the whole log. Expects dist/ to be built.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { eventually, settled, useWorkbench } from "./harness.mjs";
import { dayAfter, hostCalls, localToday } from "./fake_host.mjs";
import { assertFieldError, form, openRow, outreach, queueRowsShown } from "./outreach_page.mjs";

const wb = useWorkbench();

describe("Record", () => {
  test("files a step once, then leaves the form empty", async () => {
    await wb.withPage(
      async (page) => {
        const first = await openRow(page, 0);
        const f = form(page);
        const date = dayAfter(localToday(), 30);
        await f.step.selectOption("scheduled");
        await f.date("Appointment date").fill(date);
        await f.note.fill("booked by phone");
        await f.record.focus();
        // Twice while the first is on its way, and again once it is answered.
        await page.keyboard.press("Enter");
        await page.keyboard.press("Enter");
        await eventually(async () => assert.equal(await f.said.innerText(), "Recorded: Scheduled."));
        assert.equal(await f.step.inputValue(), "contacted", "the step is back to its default");
        assert.equal(await f.note.inputValue(), "");
        assert.equal(await f.date("Appointment date").count(), 0, "no date field for the default step");
        await page.keyboard.press("Enter");
        await settled(page);
        await new Promise((r) => setTimeout(r, 400));
        const calls = (await hostCalls(page, "outreach_record")).map((c) => c.args);
        assert.deepEqual(calls, [{ seed: 0, rowId: first.id, kind: "scheduled", date, note: "booked by phone" }]);

        // A step the user then asks for is recorded.
        await f.note.fill("second call");
        await f.record.click();
        await eventually(async () => assert.equal((await hostCalls(page, "outreach_record")).length, 2));
        await eventually(async () => assert.equal(await f.said.innerText(), "Recorded: Contacted."));
      },
      { host: { delayMs: 300 } },
    );
  });

  test("the same empty step is not filed twice in a row", async () => {
    await wb.withPage(
      async (page) => {
        await openRow(page, 0);
        const f = form(page);
        await f.record.click();
        await eventually(async () => assert.equal(await f.said.innerText(), "Recorded: Contacted."));
        await f.record.click();
        await settled(page);
        assert.equal((await hostCalls(page, "outreach_record")).length, 1);
        assert.match(await f.said.innerText(), /^Already recorded/);
      },
      { host: {} },
    );
  });
});

describe("the host's answers in words next to their field", () => {
  const today = localToday();
  // Each case: the step, the date text typed under its label, the note, and
  // the host's text with the field it concerns.
  const cases = [
    { kind: "scheduled", label: "Appointment date", date: "", says: "A scheduled step needs the appointment date." },
    {
      kind: "scheduled",
      label: "Appointment date",
      date: dayAfter(today, -1),
      says: "The appointment date must be today or later.",
    },
    { kind: "scheduled", label: "Appointment date", date: "2026-02-30", says: "There is no date 2026-02-30." },
    { kind: "scheduled", label: "Appointment date", date: "15/01/2027", says: "Write the date as YYYY-MM-DD." },
    { kind: "deferred", label: "Deferred until", date: "", says: "A deferral needs the date it lasts until." },
    { kind: "deferred", label: "Deferred until", date: today, says: "The deferral must end after today." },
    {
      kind: "completed_elsewhere",
      label: "Completed on",
      date: "",
      says: "A completion elsewhere needs the date it was completed.",
    },
    {
      kind: "completed_elsewhere",
      label: "Completed on",
      date: dayAfter(today, 1),
      says: "The completion date must be today or earlier.",
    },
    {
      kind: "note",
      note: "bell\u0007",
      says: "The note must not contain control characters other than tab and line break.",
      field: "note",
    },
    // A C1 control (next line), refused as the host refuses it.
    {
      kind: "note",
      note: "next\u0085line",
      says: "The note must not contain control characters other than tab and line break.",
      field: "note",
    },
  ];

  test("every refusal, then a step that passes", async () => {
    await wb.withPage(
      async (page) => {
        await openRow(page, 0);
        const f = form(page);
        const formElement = f.region.locator("form");
        assert.equal(await formElement.evaluate((e) => e.noValidate), true, "the browser's own checks are off");
        for (const k of cases) {
          const what = `${k.kind} ${JSON.stringify(k.date ?? k.note)}`;
          await f.step.selectOption(k.kind);
          if (k.label) await f.date(k.label).fill(k.date);
          await f.note.fill(k.note ?? "");
          assert.equal(
            await formElement.locator("[required], [min], [max], [maxlength], [pattern]").count(),
            0,
            `${what}: no constraint for the browser to check`,
          );
          const before = (await hostCalls(page, "outreach_record")).length;
          await f.record.click();
          const field = k.field === "note" ? f.note : f.date(k.label);
          await eventually(async () => assertFieldError(field, k.says, what));
          const calls = await hostCalls(page, "outreach_record");
          assert.equal(calls.length, before + 1, `${what}: asked the host`);
          if (k.date) assert.equal(calls.at(-1).args.date, k.date, `${what}: the date as typed`);
          assert.equal(await f.note.inputValue(), k.note ?? "", `${what}: the note is kept`);
        }
        // A changed field loses its error; a step that passes records.
        await f.note.fill("");
        assert.equal(await f.note.getAttribute("aria-invalid"), null);
        await f.step.selectOption("completed_elsewhere");
        await f.date("Completed on").fill(today);
        assert.equal(await f.date("Completed on").getAttribute("aria-invalid"), null);
        await f.record.click();
        await eventually(async () => assert.equal(await f.said.innerText(), "Recorded: Completed elsewhere."));
        assert.equal((await hostCalls(page, "outreach_record")).at(-1).args.date, today);
        assert.equal(await f.region.locator("[role='alert']:not(:empty)").count(), 0, "no error left");
      },
      { host: {} },
    );
  });
});

// The form places the host's answer by the field it names, not by its words:
// a host that says the same thing otherwise is still heard under the field.
test("a refusal lands under the field it names however the host words it", async () => {
  const reworded = (text) => `The host refused this: ${text}`;
  await wb.withPage(
    async (page) => {
      await openRow(page, 0);
      const f = form(page);
      await f.step.selectOption("scheduled");
      await f.date("Appointment date").fill("");
      await f.record.click();
      await eventually(async () =>
        assertFieldError(f.date("Appointment date"), reworded("A scheduled step needs the appointment date."), "date"),
      );
      assert.equal(await f.note.getAttribute("aria-invalid"), null, "the note is not blamed");
      await f.step.selectOption("note");
      await f.note.fill("bell\u0007");
      await f.record.click();
      await eventually(async () =>
        assertFieldError(
          f.note,
          reworded("The note must not contain control characters other than tab and line break."),
          "note",
        ),
      );
    },
    { host: { rewordErrors: true } },
  );
});

describe("the note's length", () => {
  test("counted as typed, in the page's locale, a paste past the limit refused whole", async () => {
    await wb.withPage(
      async (page) => {
        await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
        await openRow(page, 0);
        const f = form(page);
        const counter = async () =>
          f.note.evaluate((note) =>
            (note.getAttribute("aria-describedby") ?? "")
              .split(/\s+/)
              .map((id) => document.getElementById(id)?.textContent ?? "")
              .find((text) => / \/ /.test(text)),
          );
        assert.equal(await f.note.getAttribute("maxlength"), null);
        assert.equal(await counter(), "0 / 1,000");
        await f.note.fill("x".repeat(812));
        assert.equal(await counter(), "812 / 1,000");
        // Characters, as the host counts them: one for each emoji.
        await f.note.fill("😀".repeat(500));
        assert.equal(await counter(), "500 / 1,000");

        const paste = async (text) => {
          await page.evaluate((text) => navigator.clipboard.writeText(text), text);
          await f.note.focus();
          await page.keyboard.press("End");
          await page.keyboard.press("Control+V");
          await settled(page);
        };
        await f.note.fill("y".repeat(990));
        await paste("z".repeat(11));
        assert.equal(await f.note.inputValue(), "y".repeat(990), "nothing pasted");
        await assertFieldError(
          f.note,
          "Not pasted: the note would be longer than 1,000 characters.",
          "a paste past the limit",
        );
        await paste("z".repeat(10));
        assert.equal(await f.note.inputValue(), "y".repeat(990) + "z".repeat(10), "a paste up to the limit");
        assert.equal(await counter(), "1,000 / 1,000");
        assert.equal(await f.note.getAttribute("aria-invalid"), null);

        // Typed past the limit: kept as typed, refused by the host on Record.
        await f.note.fill("w".repeat(1001));
        assert.equal(await counter(), "1,001 / 1,000");
        await f.record.click();
        await eventually(async () =>
          assertFieldError(f.note, "The note must be at most 1,000 characters.", "a long note"),
        );
        assert.equal((await f.note.inputValue()).length, 1001);
      },
      { host: {} },
    );
  });

  test("grouped by the page's locale", async () => {
    await wb.withPage(
      async (page) => {
        await openRow(page, 0);
        const f = form(page);
        await f.note.fill("x".repeat(812));
        await eventually(async () =>
          assert.ok(await f.region.getByText("812 / 1.000", { exact: true }).isVisible(), "812 / 1.000"),
        );
      },
      { host: {}, locale: "de-DE" },
    );
  });
});

test("the answer to a recording leaves with its row", async () => {
  await wb.withPage(
    async (page) => {
      await openRow(page, 0);
      const f = form(page);
      await f.record.click();
      await eventually(async () => assert.equal(await f.said.innerText(), "Recorded: Contacted."));
      await openRow(page, 1);
      await settled(page);
      assert.equal(await f.said.innerText(), "");
      assert.equal(
        await outreach(page)
          .getByText(/^Recorded:/)
          .count(),
        0,
      );
    },
    { host: {} },
  );
});

describe("exporting the outreach log", () => {
  const cases = [
    { answer: undefined, says: "Saved to /home/coordinator/outreach-log.csv" },
    { answer: { saved: false }, says: "" },
    {
      answer: { error: "could not write /root/x.csv: Permission denied" },
      says: "Export failed: could not write /root/x.csv: Permission denied",
    },
  ];
  for (const k of cases) {
    test(`answered ${JSON.stringify(k.answer ?? "saved")}`, async () => {
      await wb.withPage(
        async (page) => {
          await openRow(page, 0);
          const button = outreach(page).getByRole("button", { name: "Export outreach log…" });
          await button.click();
          await eventually(async () => assert.equal((await hostCalls(page, "outreach_export")).length, 1));
          await settled(page);
          const said = outreach(page).locator(".outreach-export [role='status']");
          await eventually(async () => assert.equal(await said.innerText(), k.says));
          assert.deepEqual((await hostCalls(page, "outreach_export"))[0].args, {});
        },
        { host: { exportAnswer: k.answer } },
      );
    });
  }
});
