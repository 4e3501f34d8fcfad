import { formatCount, localDay } from "./format";
import type { Patient, ShownRow } from "./shownRow";

// A clinic's own panels, imported from a FHIR export by the desktop host and
// kept in its data folder. The host owns the files: the page asks it to open
// its file chooser and import what was chosen, and reads the progress.

export interface PanelEntry {
  id: string;
  name: string | null; // null when the host cannot read the panel's store
  importedAt: string | null; // UTC, ISO 8601
  patients: number | null;
  resources: number | null;
  firstDay: string | null;
  lastDay: string | null;
  error?: string;
}

export interface ImportProblem {
  file: string;
  line: number;
  entry: number; // the Bundle entry; 0 for NDJSON
  message: string;
}

export interface ImportSummary {
  files: string[];
  bytes: number;
  seconds: number;
  patients: number;
  resources: number;
  stored: { type: string; count: number }[];
  otherTypes: { type: string; count: number }[];
  skipped: ImportProblem[];
  skippedCount: number;
  warnings: ImportProblem[];
  warningCount: number;
  duplicates: ImportProblem[];
  duplicateCount: number;
  firstDay: string | null;
  lastDay: string | null;
}

export interface ImportStatus {
  state: "running" | "done" | "failed" | "cancelled";
  bytesRead: number;
  bytesTotal: number;
  resources: number;
  patients: number;
  panelId?: string;
  summary?: ImportSummary;
  error?: string;
}

interface HostBridge {
  inHost?: boolean;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

const host = () => {
  const bridge = (window as unknown as { __TAVRIN__?: HostBridge }).__TAVRIN__;
  return bridge?.inHost ? bridge : undefined;
};

// Imported panels are the desktop window's: a plain browser has none.
export const panelsInHost = () => host() !== undefined;

export async function listPanels(): Promise<PanelEntry[]> {
  return ((await host()!.invoke("panel_list", {})) as { panels: PanelEntry[] }).panels;
}

// Opens the host's file chooser for export files or a folder; the import
// starts once something is chosen. Null when the chooser was cancelled.
export async function startImport(mode: "files" | "folder"): Promise<string | null> {
  const answer = (await host()!.invoke("panel_import_start", { mode })) as { started: boolean; importId?: string };
  return answer.started ? (answer.importId ?? null) : null;
}

export async function importStatus(importId: string): Promise<ImportStatus> {
  return (await host()!.invoke("panel_import_status", { importId })) as ImportStatus;
}

export async function cancelImport(importId: string): Promise<void> {
  await host()!.invoke("panel_import_cancel", { importId });
}

export async function renamePanel(panelId: string, name: string): Promise<PanelEntry> {
  return (await host()!.invoke("panel_rename", { panelId, name })) as PanelEntry;
}

export async function removePanel(panelId: string): Promise<{ removed: boolean; outreachLog: boolean }> {
  return (await host()!.invoke("panel_remove", { panelId })) as { removed: boolean; outreachLog: boolean };
}

// "Clinic export · imported 2026-12-15 · 10,000 patients", the panel choice's text.
export function panelLabel(panel: PanelEntry): string {
  if (panel.name === null) return `Unreadable panel ${panel.id}`;
  const day = panel.importedAt ? localDay(panel.importedAt) : "";
  const patients = panel.patients ?? 0;
  return `${panel.name} · imported ${day} · ${formatCount(patients)} ${patients === 1 ? "patient" : "patients"}`;
}

// One row of an imported panel's work queue, as the host answers it; the
// views read it as a shown row (`shownRowOf`). The host hands over no latest
// step (it comes from the panel's log) and may write days overdue as a number.
interface ImportedRow extends Omit<
  ShownRow,
  "patientId" | "daysOverdue" | "latestStep" | "latestStepDate" | "handling" | "handlingDate"
> {
  patientId: string;
  daysOverdue: string | number;
  handling?: string; // what handles the row's gap by its current outreach step; "" for nothing
  handlingDate?: string;
}

export interface ImportedRows {
  asOf: string;
  total: number;
  rows: ImportedRow[];
  statusCounts: { status: string; count: number }[];
  choiceCounts?: { choice: string; count: number }[]; // actionable and each outreach choice
  siteCounts: { siteCode: string; siteLabel: string; rows: number; actionable: number }[];
}

// The patients behind one count of the Measures view: a measure's initial
// population, denominator, exclusions or numerator for a period (a year).
export type PopulationGroup = "initialPopulation" | "denominator" | "denominatorExclusion" | "numerator";
export interface Population {
  measure: string;
  group: PopulationGroup;
  period: string;
}

// A work-queue choice of an imported panel, optionally within a population.
export interface ImportedChoice {
  q: string;
  status: string;
  site: string;
  sort: string;
  population?: Population | null;
}

function choiceArgs(panelId: string, choice: ImportedChoice): Record<string, unknown> {
  const args: Record<string, unknown> = { panelId, q: choice.q, status: choice.status, site: choice.site };
  if (choice.sort) args.sort = choice.sort;
  if (choice.population) {
    const { measure, group, period } = choice.population;
    args.population = { measure, group, period };
  }
  return args;
}

export async function panelRows(panelId: string, choice: ImportedChoice & { limit: number }): Promise<ImportedRows> {
  return (await host()!.invoke("panel_rows", { ...choiceArgs(panelId, choice), limit: choice.limit })) as ImportedRows;
}

// The latest outreach step of a row, from the panel's log.
type LatestStep = { kind: string; date: string | null } | undefined;

// A row of the host's answer as the work queue draws it, with its latest
// outreach step.
export const shownRowOf = (row: ImportedRow, latest: LatestStep): ShownRow => ({
  id: row.id,
  patientId: row.patientId,
  patientName: row.patientName,
  mrn: row.mrn,
  age: row.age,
  sex: row.sex,
  siteCode: row.siteCode,
  siteLabel: row.siteLabel,
  status: row.status,
  riskContext: row.riskContext,
  priorityScore: row.priorityScore,
  dueBy: row.dueBy,
  lastEvidenceOn: row.lastEvidenceOn,
  daysOverdue: String(row.daysOverdue ?? ""),
  pcp: row.pcp,
  department: row.department,
  latestStep: latest?.kind ?? "",
  latestStepDate: latest?.date ?? "",
  handling: row.handling ?? "",
  handlingDate: row.handlingDate ?? "",
});

// The host's patient as the patient view draws it, each row with its latest step.
export const patientOf = (found: ImportedPatientRows, latestOf: (rowId: string) => LatestStep): Patient => ({
  patientId: found.patientId,
  name: found.name,
  mrn: found.mrn,
  age: found.age,
  sex: found.sex,
  dept: found.dept,
  pcp: found.pcp,
  rows: found.rows.map((row) => {
    const latest = latestOf(row.id);
    return {
      id: row.id,
      siteCode: row.siteCode,
      siteLabel: row.siteLabel,
      status: row.status,
      dueBy: row.dueBy || null,
      lastEvidenceOn: row.lastEvidenceOn || null,
      latestStep: latest?.kind ?? "",
      latestStepDate: latest?.date ?? "",
      handling: row.handling ?? "",
      handlingDate: row.handlingDate ?? "",
    };
  }),
});

export interface ImportedPatient {
  patientId: string;
  name: string;
  mrn: string;
  age: number | null;
  sex: string;
  dept: string;
  pcp: string;
}

// One patient of an imported panel with every one of their rows, in the
// work queue's order, each as panel_rows gives it.
export interface ImportedPatientRows extends ImportedPatient {
  asOf: string;
  rows: ImportedRow[];
}

export async function panelPatient(panelId: string, patientId: string): Promise<ImportedPatientRows> {
  return (await host()!.invoke("panel_patient", { panelId, patientId })) as ImportedPatientRows;
}

export async function panelRoster(
  panelId: string,
  q: string,
  limit: number,
): Promise<{ asOf: string; total: number; patients: ImportedPatient[] }> {
  return (await host()!.invoke("panel_roster", { panelId, q, limit })) as {
    asOf: string;
    total: number;
    patients: ImportedPatient[];
  };
}

// Where a fact of the record came from.
export interface FactSource {
  file: string;
  line: number;
  entry: number;
}

export interface ImportedFact {
  roles: string[];
  resourceType: string;
  id: string;
  status: string | null;
  date: string | null;
  codings: { system: string; systemName: string | null; code: string; display: string | null }[];
  source: FactSource;
  text: string;
}

export interface ImportedRowDetails {
  id: string;
  measure: string;
  siteLabel: string;
  asOf: string;
  status: string;
  reason: string;
  evidence: string | null;
  dueBy: string | null;
  lastEvidenceOn: string | null;
  daysOverdue: number | null;
  patient: {
    patientId: string;
    name: string;
    mrn: string;
    birthDate: string | null;
    age: number | null;
    sex: string;
    pcp: string | null;
    dept: string | null;
    source: FactSource | null;
  };
  verdict: {
    title: string;
    period: { start: string; end: string };
    initialPopulation: boolean | null;
    denominator: boolean | null;
    denominatorExclusion: boolean | null;
    numerator: boolean | null;
    reason: string;
    unknownBecause: string | null;
    note?: string | null;
  } | null;
  facts: ImportedFact[];
  calculators: {
    name: string;
    ran: boolean;
    result: string | null;
    inputs: string[];
    missing: string[];
    notRunBecause: string | null;
  }[];
}

// Reads the panel off the window's thread: asked again until it is ready.
export async function openPanel(panelId: string): Promise<{ state: "loading" | "ready"; asOf?: string }> {
  return (await host()!.invoke("panel_open", { panelId })) as { state: "loading" | "ready"; asOf?: string };
}

export async function panelRow(panelId: string, rowId: string): Promise<ImportedRowDetails> {
  return (await host()!.invoke("panel_row", { panelId, rowId })) as ImportedRowDetails;
}

export interface MeasureSummary {
  measure: string;
  title: string;
  siteCode: string;
  initialPopulation: number;
  denominator: number;
  denominatorExclusion: number;
  numerator: number;
  performanceRate: number | null;
  openGaps: number;
}

export async function panelMeasures(
  panelId: string,
  period: string,
): Promise<{
  asOf: string;
  period: { start: string; end: string };
  measures: MeasureSummary[];
  sexReading?: string | null;
}> {
  const args: Record<string, unknown> = { panelId };
  if (period) args.period = period;
  return (await host()!.invoke("panel_measures", args)) as {
    asOf: string;
    period: { start: string; end: string };
    measures: MeasureSummary[];
    sexReading?: string | null;
  };
}

export async function exportMeasure(
  panelId: string,
  measure: string,
  period: string,
  format: "csv" | "fhir",
): Promise<{ saved: boolean; path?: string }> {
  const args: Record<string, unknown> = { panelId, measure, format };
  if (period) args.period = period;
  return (await host()!.invoke("panel_measure_export", args)) as { saved: boolean; path?: string };
}

// Every row of a choice (not only those handed to the page) as CSV, through the save dialog.
// The mailing file of a choice through the host's save dialog (none opens
// when no patient of the choice has a gap), with the gap rows it lists.
export async function exportMailing(
  panelId: string,
  choice: ImportedChoice,
): Promise<{ saved: boolean; path?: string; patients: number; rowIds: string[] }> {
  return (await host()!.invoke("panel_mailing_export", choiceArgs(panelId, choice))) as {
    saved: boolean;
    path?: string;
    patients: number;
    rowIds: string[];
  };
}

export async function exportQueueCsv(
  panelId: string,
  choice: ImportedChoice,
): Promise<{ saved: boolean; path?: string }> {
  return (await host()!.invoke("panel_export_csv", choiceArgs(panelId, choice))) as { saved: boolean; path?: string };
}

// The Measures summary, one line per measure, as CSV through the save dialog.
export async function exportMeasuresSummary(
  panelId: string,
  period: string,
): Promise<{ saved: boolean; path?: string }> {
  const args: Record<string, unknown> = { panelId };
  if (period) args.period = period;
  return (await host()!.invoke("panel_measures_export", args)) as { saved: boolean; path?: string };
}
