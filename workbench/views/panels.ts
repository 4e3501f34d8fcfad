import { formatCount, localDay } from "./format";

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
