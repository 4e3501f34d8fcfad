// The C++ engine, compiled to WebAssembly, behind a typed interface. Every
// call is synchronous; texts cross as UTF-8 with U+001E between records and
// U+001F between fields.

import type { ChoiceCount, Patient, ShownRow, ShownRows, SiteCount, StatusCount } from "./shownRow";

// The fields the views read of a shown row. The engine names its fields once;
// at load they are checked against these, and rows are read by name. It
// hands over no patient id: it opens a patient by the row's id.
type EngineRowField = Exclude<keyof ShownRow, "patientId">;
const shownRowKinds: { [K in EngineRowField]: ShownRow[K] extends string ? "text" : "integer" } = {
  id: "text",
  patientName: "text",
  mrn: "text",
  age: "integer",
  sex: "text",
  siteCode: "text",
  siteLabel: "text",
  status: "text",
  riskContext: "text",
  priorityScore: "integer",
  dueBy: "text",
  lastEvidenceOn: "text",
  daysOverdue: "text",
  pcp: "text",
  department: "text",
  latestStep: "text",
  latestStepDate: "text",
  handling: "text",
  handlingDate: "text",
};

export interface RosterEntry {
  patientId: string;
  name: string;
  mrn: string;
  age: number;
  dept: string;
  pcp: string;
}

// One value of a row's full record: its group, its place in a list group
// (null outside lists), the field's name and its text (null for null).
export interface RowDetail {
  group: string;
  item: number | null;
  field: string;
  value: string | null;
}

// A row's outreach step as the host's log keeps it.
export interface OutreachStep {
  rowId: string;
  kind: string;
  date: string | null;
  eventId: number;
  recordedOn: string; // the local day it was recorded, YYYY-MM-DD; "" when not known
}

// A panel the page holds. The engine keeps it alive until `close`, even when
// its cache of recent seeds has moved on.
export interface PanelHandle {
  readonly seed: number;
  readonly handle: number;
}

export interface Engine {
  sanitizeSeed(text: string | null): number;
  openPanel(seed: number): PanelHandle;
  closePanel(panel: PanelHandle): void;
  statusCounts(panel: PanelHandle): StatusCount[];
  siteOptions(panel: PanelHandle): string[];
  // The rows of a choice in the order of `sort` ("" for the queue's order, a
  // column key, or "-" and a key for the reverse), the first `limit` of them.
  shownRows(panel: PanelHandle, q: string, status: string, site: string, sort: string, limit: number): ShownRows;
  // Today's date and the rows' latest steps, for the choices and columns that
  // read them; a row may come twice (its latest step and its latest one that is not a note).
  setOutreach(panel: PanelHandle, today: string, steps: readonly OutreachStep[]): boolean;
  choiceCounts(panel: PanelHandle): ChoiceCount[];
  siteCounts(panel: PanelHandle): SiteCount[];
  // One entry per patient in panel order; the caller sorts by name. A search
  // text keeps the patients whose name (either order) or MRN contains it.
  roster(panel: PanelHandle, q?: string): RosterEntry[];
  // The patient with every one of its rows; null when the panel has no such patient.
  patient(panel: PanelHandle, patientId: string): Patient | null;
  // Every value of the row in the engine's order; null when the panel has no such row.
  rowDetails(panel: PanelHandle, id: string): RowDetail[] | null;
  // The CSV (CRLF line ends) of every row of a choice, not only those shownRows hands over.
  exportCsv(panel: PanelHandle, q: string, status: string, site: string, sort: string): string;
  // The mailing file of a choice: one line per patient with a gap in it.
  mailingCsv(panel: PanelHandle, q: string, status: string, site: string, sort: string): string;
  mailingFileName(status: string, site: string, date: string): string;
  // The gap rows a choice's mailing lists, in the queue's order.
  mailingRowIds(panel: PanelHandle, q: string, status: string, site: string): string[];
}

interface Exports {
  memory: WebAssembly.Memory;
  _initialize(): void;
  tavrin_input(size: number): number;
  tavrin_output(): number;
  tavrin_sanitize_seed(length: number): number;
  tavrin_open_panel(seed: number): number;
  tavrin_close_panel(handle: number): void;
  tavrin_status_counts(handle: number): number;
  tavrin_site_options(handle: number): number;
  tavrin_shown_row_fields(): number;
  tavrin_shown_rows(
    handle: number,
    qLength: number,
    statusLength: number,
    siteLength: number,
    sortLength: number,
    limit: number,
  ): number;
  tavrin_set_outreach(handle: number, todayLength: number, stepsLength: number): number;
  tavrin_choice_counts(handle: number): number;
  tavrin_site_counts(handle: number): number;
  tavrin_mailing_csv(
    handle: number,
    qLength: number,
    statusLength: number,
    siteLength: number,
    sortLength: number,
  ): number;
  tavrin_mailing_file_name(statusLength: number, siteLength: number, dateLength: number): number;
  tavrin_mailing_row_ids(handle: number, qLength: number, statusLength: number, siteLength: number): number;
  tavrin_roster(handle: number, qLength: number): number;
  tavrin_patient(handle: number, idLength: number): number;
  tavrin_row_details(handle: number, idLength: number): number;
  tavrin_export_csv(
    handle: number,
    qLength: number,
    statusLength: number,
    siteLength: number,
    sortLength: number,
  ): number;
}

// The C library's error path refers to these three; the engine never writes.
const ENOSYS = 52;
const wasiStubs = {
  fd_write: () => ENOSYS,
  fd_seek: () => ENOSYS,
  fd_close: () => ENOSYS,
};

const encoder = new TextEncoder();
// A byte-order mark the engine writes (the mailing file's) is kept, not consumed.
const decoder = new TextDecoder("utf-8", { ignoreBOM: true });

function records(text: string): string[][] {
  if (text === "") return [];
  return text
    .slice(0, -1)
    .split("\x1e")
    .map((record) => record.split("\x1f"));
}

// Turns the engine's field names and kinds into a reader of one row record.
// A module whose fields are not exactly the ones the views read is refused.
function shownRowReader([names = [], kinds = []]: string[][]): (record: string[]) => ShownRow {
  const describe = (pairs: [string, string][]) =>
    pairs
      .map(([name, kind]) => `${name}:${kind}`)
      .sort()
      .join();
  const expected = describe(Object.entries(shownRowKinds));
  const given = describe(names.map((name, at) => [name, kinds[at] ?? "?"]));
  if (given !== expected || new Set(names).size !== names.length)
    throw new Error(`the engine module's shown-row fields (${given}) are not the views' (${expected})`);
  const fields = names.map((name, at) => ({ name, at, integer: kinds[at] === "integer" }));
  return (record) => {
    const row: Record<string, string | number | null> = { patientId: null };
    for (const f of fields) row[f.name] = f.integer ? Number(record[f.at]) : record[f.at];
    return row as unknown as ShownRow;
  };
}

function makeEngine(x: Exports): Engine {
  // Writes the texts one after another into the engine's input buffer; returns their byte lengths.
  const pass = (...texts: string[]): number[] => {
    const bytes = texts.map((t) => encoder.encode(t));
    const size = bytes.reduce((n, b) => n + b.length, 0);
    const at = x.tavrin_input(Math.max(size, 1));
    if (at === 0) throw new Error(`text of ${size} bytes is past the engine's input limit`);
    const view = new Uint8Array(x.memory.buffer, at, size);
    let offset = 0;
    for (const b of bytes) {
      view.set(b, offset);
      offset += b.length;
    }
    return bytes.map((b) => b.length);
  };
  const text = (length: number): string => decoder.decode(new Uint8Array(x.memory.buffer, x.tavrin_output(), length));
  const read = (length: number): string[][] => records(text(length));
  const toShownRow = shownRowReader(read(x.tavrin_shown_row_fields()));

  return {
    sanitizeSeed(text) {
      if (text === null) return 0;
      const [length] = pass(text);
      return x.tavrin_sanitize_seed(length) >>> 0;
    },
    openPanel(seed) {
      return { seed, handle: x.tavrin_open_panel(seed) };
    },
    closePanel(panel) {
      x.tavrin_close_panel(panel.handle);
    },
    statusCounts(panel) {
      return read(x.tavrin_status_counts(panel.handle)).map(([status, count]) => ({ status, count: Number(count) }));
    },
    siteOptions(panel) {
      return read(x.tavrin_site_options(panel.handle)).map(([code]) => code);
    },
    shownRows(panel, q, status, site, sort, limit) {
      const [qLength, statusLength, siteLength, sortLength] = pass(q, status, site, sort);
      const [[total], ...rows] = read(
        x.tavrin_shown_rows(panel.handle, qLength, statusLength, siteLength, sortLength, limit),
      );
      return { total: Number(total), rows: rows.map(toShownRow) };
    },
    setOutreach(panel, today, steps) {
      const list = steps
        .map((s) => `${s.rowId}\x1f${s.kind}\x1f${s.date ?? ""}\x1f${s.eventId}\x1f${s.recordedOn}\x1e`)
        .join("");
      const [todayLength, stepsLength] = pass(today, list);
      return x.tavrin_set_outreach(panel.handle, todayLength, stepsLength) === 1;
    },
    choiceCounts(panel) {
      return read(x.tavrin_choice_counts(panel.handle)).map(([choice, count]) => ({ choice, count: Number(count) }));
    },
    siteCounts(panel) {
      return read(x.tavrin_site_counts(panel.handle)).map(([siteCode, siteLabel, rows, actionable]) => ({
        siteCode,
        siteLabel,
        rows: Number(rows),
        actionable: Number(actionable),
      }));
    },
    roster(panel, q = "") {
      const [qLength] = pass(q);
      return read(x.tavrin_roster(panel.handle, qLength)).map(([patientId, name, mrn, age, dept, pcp]) => ({
        patientId,
        name,
        mrn,
        age: Number(age),
        dept,
        pcp,
      }));
    },
    patient(panel, patientId) {
      const [idLength] = pass(patientId);
      const length = x.tavrin_patient(panel.handle, idLength);
      if (length === 0) return null;
      const [[id, name, mrn, age, sex, dept, pcp], ...rows] = read(length);
      return {
        patientId: id,
        name,
        mrn,
        age: Number(age),
        sex,
        dept,
        pcp,
        rows: rows.map(
          ([
            rowId,
            siteCode,
            siteLabel,
            status,
            dueBy,
            lastEvidenceOn,
            latestStep,
            latestStepDate,
            handling,
            handlingDate,
          ]) => ({
            id: rowId,
            siteCode,
            siteLabel,
            status,
            dueBy: dueBy || null,
            lastEvidenceOn: lastEvidenceOn || null,
            latestStep,
            latestStepDate,
            handling,
            handlingDate,
          }),
        ),
      };
    },
    rowDetails(panel, id) {
      const [idLength] = pass(id);
      const length = x.tavrin_row_details(panel.handle, idLength);
      if (length === 0) return null;
      return read(length).map(([group, item, field, kind, value]) => ({
        group,
        item: item === "" ? null : Number(item),
        field,
        value: kind === "null" ? null : value,
      }));
    },
    exportCsv(panel, q, status, site, sort) {
      const [qLength, statusLength, siteLength, sortLength] = pass(q, status, site, sort);
      return text(x.tavrin_export_csv(panel.handle, qLength, statusLength, siteLength, sortLength));
    },
    mailingCsv(panel, q, status, site, sort) {
      const [qLength, statusLength, siteLength, sortLength] = pass(q, status, site, sort);
      return text(x.tavrin_mailing_csv(panel.handle, qLength, statusLength, siteLength, sortLength));
    },
    mailingFileName(status, site, date) {
      const [statusLength, siteLength, dateLength] = pass(status, site, date);
      return text(x.tavrin_mailing_file_name(statusLength, siteLength, dateLength));
    },
    mailingRowIds(panel, q, status, site) {
      const [qLength, statusLength, siteLength] = pass(q, status, site);
      return read(x.tavrin_mailing_row_ids(panel.handle, qLength, statusLength, siteLength)).map(([id]) => id);
    },
  };
}

let loaded: Engine | undefined;

// Fetches, compiles and starts the engine module once.
export async function loadEngine(moduleUrl: string): Promise<Engine> {
  if (loaded) return loaded;
  const response = await fetch(moduleUrl);
  const { instance } = await WebAssembly.instantiateStreaming(response, { wasi_snapshot_preview1: wasiStubs });
  const x = instance.exports as unknown as Exports;
  x._initialize();
  loaded = makeEngine(x);
  return loaded;
}

// The engine once loadEngine has finished; views are mounted only after that.
export function engine(): Engine {
  if (!loaded) throw new Error("engine not loaded");
  return loaded;
}
