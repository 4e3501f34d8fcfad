// A stand-in for the desktop host's bridge, installed before the page loads:
// window.__TAVRIN__ with inHost set, answering the outreach commands from an
// in-memory log by the bridge contract's rules and texts, host_today, and the
// queue's export_save_csv (the files it was given are kept in
// window.__fakeHost.saved). Every call is kept in window.__fakeHost.calls.
//
//   await installFakeHost(page, { user, today, events, delayMs, exportAnswer, imports })
//
// today: the host's local calendar date (YYYY-MM-DD; default the page's);
// events: the log's events at start; delayMs: how long each answer takes;
// exportAnswer: what outreach_export answers ({saved, path} or {error});
// imports: what each panel_import_start leads to, in turn: {statuses: [status…]}
// read one per panel_import_status (the last repeats), or {cancelled: true}
// for a file chooser closed without a choice; importedPanels: panels already
// imported (panel_list's entries), all answering panel_rows and panel_roster
// from importedRows (rows as panel_rows gives them); importedMeasures:
// panel_measures' measures for any period; importedSexReading: its note on
// patients the measures leave out for sex; importedPopulations: the patient
// ids of each "measure/group/period", which panel_rows' population takes;
// importedChoiceCounts: panel_rows' choiceCounts; mailingAnswer: what
// panel_mailing_export answers; rewordErrors: every refusal's message said
// otherwise than the host says it (its code and field unchanged). An imported
// panel's log is kept in the same log as the seeds', under its id. A refused
// call rejects as the host's do, with {code, field, message}.

import { readFileSync } from "node:fs";

// The outreach kinds, date rules, text limits and texts the host checks by,
// written from the one table of outreach kinds by scripts/make-outreach-kinds.py.
const outreachRules = JSON.parse(readFileSync(new URL("./outreach_rules.json", import.meta.url), "utf8"));

export function installFakeHost(page, options = {}) {
  return page.addInitScript(fakeHost, { ...options, outreachRules });
}

// The calls the page made, as {cmd, args}, oldest first.
export function hostCalls(page, cmd) {
  return page.evaluate((cmd) => window.__fakeHost.calls.filter((c) => !cmd || c.cmd === cmd), cmd);
}

// "YYYY-MM-DD" of a local date `days` after the given one.
export function dayAfter(date, days) {
  const [y, m, d] = date.split("-").map(Number);
  const moved = new Date(Date.UTC(y, m - 1, d + days));
  return moved.toISOString().slice(0, 10);
}

// The local calendar date of this machine, as the fake host reads "today"
// when it is not given.
export function localToday() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// Runs in the page: everything it needs is inside.
function fakeHost({
  user = "coordinator",
  today,
  events = [],
  delayMs = 0,
  exportAnswer,
  imports = [],
  importedPanels = [],
  importedRows = [],
  importedMeasures = [],
  importedSexReading = null,
  importedPopulations = {},
  importedChoiceCounts = [],
  mailingAnswer = { saved: false, patients: 0, rowIds: [] },
  rewordErrors = false,
  outreachRules: rules,
}) {
  // A refusal as the host rejects with it.
  const refusal = (code, field, message) => ({ code, field, message });
  const badArgument = (field, message) => refusal("bad_argument", field, message);
  const two = (n) => String(n).padStart(2, "0");
  const now = new Date();
  const hostToday = today ?? `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
  const log = events.map((e) => ({ recordedBy: user, voided: null, date: null, note: "", ...e }));
  let nextId = log.reduce((most, e) => Math.max(most, e.id), 0) + 1;
  const calls = [];
  const saved = [];
  const panels = [...importedPanels];
  const searched = (q, ...texts) => texts.some((t) => t.toLowerCase().includes(q.trim().toLowerCase()));
  const running = new Map();
  let importCount = 0;
  window.__fakeHost = { calls, log, saved };

  const kinds = rules.kinds;
  // Whether a date (YYYY-MM-DD, so compared as text) lies on the side of today its kind's rule asks.
  const withinBound = {
    todayOrLater: (d) => d >= hostToday,
    afterToday: (d) => d > hostToday,
    todayOrEarlier: (d) => d <= hostToday,
  };
  const onCalendar = (text) => {
    const [y, m, d] = text.split("-").map(Number);
    const date = new Date(Date.UTC(y, m - 1, d));
    return date.getUTCFullYear() === y && date.getUTCMonth() === m - 1 && date.getUTCDate() === d;
  };
  const dateProblem = (kind, date) => {
    const dated = rules.dated[kind];
    if (!dated) return date == null ? null : rules.texts.undatedKind;
    if (date == null || date === "") return dated.missing;
    if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) return rules.texts.dateFormat;
    if (!onCalendar(date)) return rules.texts.noSuchDate.replace("{date}", date);
    return withinBound[dated.bound](date) ? null : dated.outside;
  };
  // Characters are code points, as the host counts them; the controls refused
  // are the host's: every C0 control but tab and line feed, DEL and C1.
  const refusedControl = new RegExp(rules.refusedControls);
  const textProblem = (text, what) => {
    if ([...text].length > rules.longestText) return rules.texts.tooLong.replace("{what}", what);
    if (refusedControl.test(text)) return rules.texts.controls.replace("{what}", what);
    return null;
  };
  const checkStep = (kind, date, note) => {
    if (!kinds.includes(kind)) throw badArgument("kind", rules.texts.unknownKind);
    const dateSaid = dateProblem(kind, date);
    if (dateSaid) throw badArgument("date", dateSaid);
    const noteSaid = textProblem(note, "note");
    if (noteSaid) throw badArgument("note", noteSaid);
  };
  const copy = (e) => JSON.parse(JSON.stringify(e));
  const newestFirst = (list) => [...list].sort((a, b) => b.id - a.id);

  const commands = {
    outreach_for_panel({ seed }) {
      const latest = new Map();
      const current = new Map();
      for (const e of newestFirst(log)) {
        if (e.seed !== seed || e.voided) continue;
        if (!latest.has(e.rowId)) latest.set(e.rowId, copy(e));
        if (e.kind !== "note" && !current.has(e.rowId)) current.set(e.rowId, copy(e));
      }
      return { available: true, latest: [...latest.values()], current: [...current.values()] };
    },
    host_today() {
      return { date: hostToday };
    },
    outreach_record_rows({ seed, rowIds, kind, date, note = "" }) {
      if (!Array.isArray(rowIds) || rowIds.length === 0)
        throw badArgument("rowIds", "Give the rows to record the step for.");
      if (new Set(rowIds).size !== rowIds.length) throw badArgument("rowIds", "A row is given twice.");
      checkStep(kind, date, note);
      const recordedAt = new Date().toISOString();
      for (const rowId of rowIds) {
        log.push({
          id: nextId++,
          seed,
          rowId,
          kind,
          date: date ?? null,
          note,
          recordedAt,
          recordedBy: user,
          voided: null,
        });
      }
      return { recorded: rowIds.length };
    },
    outreach_for_row({ seed, rowId }) {
      return {
        available: true,
        events: newestFirst(log.filter((e) => e.seed === seed && e.rowId === rowId)).map(copy),
      };
    },
    outreach_record({ seed, rowId, kind, date, note = "" }) {
      checkStep(kind, date, note);
      const event = {
        id: nextId++,
        seed,
        rowId,
        kind,
        date: date ?? null,
        note,
        recordedAt: new Date().toISOString(),
        recordedBy: user,
        voided: null,
      };
      log.push(event);
      return copy(event);
    },
    outreach_void({ seed, rowId, eventId, reason = "" }) {
      if (reason.trim() === "") throw badArgument("reason", rules.texts.noReason);
      const problem = textProblem(reason, "reason");
      if (problem) throw badArgument("reason", problem);
      const event = log.find((e) => e.id === eventId && e.seed === seed && e.rowId === rowId);
      if (!event) throw refusal("not_found", "eventId", `This row has no entry ${eventId}.`);
      if (event.voided) throw refusal("refused", "eventId", `Entry ${eventId} is already voided.`);
      event.voided = { at: new Date().toISOString(), by: user, reason };
      return copy(event);
    },
    outreach_export() {
      const answer = exportAnswer ?? { saved: true, path: `/home/${user}/outreach-log.csv` };
      if (answer.error) throw refusal("io", "", answer.error);
      return answer;
    },
    panel_list() {
      return { panels: [...panels] };
    },
    panel_open() {
      return { state: "ready", asOf: hostToday };
    },
    panel_measures({ period }) {
      const year = period ?? hostToday.slice(0, 4);
      return {
        asOf: hostToday,
        period: { start: `${year}-01-01`, end: `${year}-12-31` },
        measures: importedMeasures,
        sexReading: importedSexReading,
      };
    },
    panel_row({ rowId }) {
      const r = importedRows.find((row) => row.id === rowId);
      if (!r) throw refusal("not_found", "rowId", `the panel has no row '${rowId}'`);
      return {
        id: r.id,
        patientId: r.patientId,
        measure: r.siteCode,
        siteCode: r.siteCode,
        siteLabel: r.siteLabel,
        asOf: hostToday,
        status: r.status,
        reason: r.riskContext,
        evidence: null,
        dueBy: r.dueBy || null,
        lastEvidenceOn: r.lastEvidenceOn || null,
        daysOverdue: null,
        priorityScore: r.priorityScore,
        patient: {
          patientId: r.patientId,
          name: r.patientName,
          mrn: r.mrn,
          birthDate: null,
          age: r.age,
          sex: r.sex,
          pcp: r.pcp,
          dept: r.department,
          source: null,
        },
        verdict: null,
        facts: [],
        calculators: [],
      };
    },
    panel_rows({ q = "", status = "actionable", site = "all", limit = 200, population }) {
      const measureSite = (measure) => importedMeasures.find((m) => m.measure === measure)?.siteCode;
      const inPopulation = (r) =>
        !population ||
        (r.siteCode === measureSite(population.measure) &&
          (importedPopulations[`${population.measure}/${population.group}/${population.period}`] ?? []).includes(
            r.patientId,
          ));
      const rows = importedRows.filter(
        (r) =>
          inPopulation(r) &&
          searched(q, r.patientName, r.mrn) &&
          (site === "all" || r.siteCode === site) &&
          (status === "all" ||
            (status === "actionable" ? !["satisfied", "na"].includes(r.status) : r.status === status)),
      );
      return {
        asOf: hostToday,
        offset: 0,
        total: rows.length,
        rows: rows.slice(0, limit),
        statusCounts: [],
        choiceCounts: importedChoiceCounts,
        siteCounts: [...new Set(importedRows.map((r) => r.siteCode))].map((siteCode) => ({
          siteCode,
          siteLabel: siteCode,
          rows: 0,
          actionable: 0,
        })),
      };
    },
    panel_patient({ patientId }) {
      const rows = importedRows.filter((r) => r.patientId === patientId);
      if (rows.length === 0) throw `no patient ${patientId} in the panel`;
      const { patientName: name, mrn, age, sex, department: dept, pcp } = rows[0];
      return { asOf: hostToday, patientId, name, mrn, age, sex, dept, pcp, rows: copy(rows) };
    },
    panel_roster({ q = "" }) {
      const seen = new Map();
      for (const r of importedRows) {
        if (searched(q, r.patientName, r.mrn)) {
          seen.set(r.patientId, {
            patientId: r.patientId,
            name: r.patientName,
            mrn: r.mrn,
            age: r.age,
            sex: r.sex,
            dept: r.department,
            pcp: r.pcp,
          });
        }
      }
      return { asOf: hostToday, offset: 0, total: seen.size, patients: [...seen.values()] };
    },
    panel_outreach_for_panel({ panelId }) {
      return commands.outreach_for_panel({ seed: panelId });
    },
    panel_outreach_record_rows({ panelId, ...step }) {
      return commands.outreach_record_rows({ seed: panelId, ...step });
    },
    panel_outreach_for_row({ panelId, ...args }) {
      return commands.outreach_for_row({ seed: panelId, ...args });
    },
    panel_outreach_record({ panelId, ...step }) {
      return commands.outreach_record({ seed: panelId, ...step });
    },
    panel_outreach_void({ panelId, ...args }) {
      return commands.outreach_void({ seed: panelId, ...args });
    },
    panel_mailing_export() {
      return copy(mailingAnswer);
    },
    panel_import_start({ mode }) {
      if (mode !== "files" && mode !== "folder") throw badArgument("mode", "mode must be files or folder");
      const next = imports.shift();
      if (!next || next.cancelled) return { started: false };
      const importId = `import-${++importCount}`;
      running.set(importId, { statuses: [...next.statuses], read: 0, cancelled: false });
      return { started: true, importId };
    },
    panel_import_status({ importId }) {
      const job = running.get(importId);
      if (!job) throw refusal("not_found", "importId", "no such import");
      if (job.cancelled) return { state: "cancelled", bytesRead: 0, bytesTotal: 0, resources: 0, patients: 0 };
      const status = job.statuses[Math.min(job.read++, job.statuses.length - 1)];
      if (status.state === "done" && status.panelId && !panels.some((p) => p.id === status.panelId)) {
        panels.push({
          id: status.panelId,
          name: "Clinic export",
          importedAt: new Date().toISOString(),
          patients: status.patients,
          resources: status.resources,
          firstDay: null,
          lastDay: null,
        });
      }
      return copy(status);
    },
    panel_import_cancel({ importId }) {
      const job = running.get(importId);
      if (!job) throw refusal("not_found", "importId", "no such import");
      job.cancelled = true;
      return { cancelling: true };
    },
    export_save_csv({ suggestedName, contents }) {
      saved.push({ suggestedName, contents });
      return { saved: true, path: `/home/${user}/${suggestedName}` };
    },
  };

  window.__TAVRIN__ = {
    inHost: true,
    invoke(cmd, args = {}) {
      calls.push({ cmd, args: copy(args) });
      return new Promise((resolve, reject) => {
        setTimeout(() => {
          try {
            if (!commands[cmd]) throw refusal("refused", "", `Command ${cmd} not allowed by ACL`);
            resolve(commands[cmd](args));
          } catch (error) {
            const refused = typeof error === "string" ? refusal("bad_argument", "", error) : error;
            reject(rewordErrors ? { ...refused, message: `The host refused this: ${refused.message}` } : refused);
          }
        }, delayMs);
      });
    },
  };
}
