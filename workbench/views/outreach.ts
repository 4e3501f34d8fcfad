// The outreach log kept by the desktop host, reached through its bridge. In a
// plain browser there is no host, and no outreach control is drawn.

import { outreachKinds } from "./outreachKinds";

// How an entry was voided; voiding appends a record, the entry stays.
export interface OutreachVoid {
  at: string; // UTC, ISO 8601
  by: string; // the login name of whoever voided it
  reason: string;
}

export interface OutreachEvent {
  id: number;
  seed?: number; // a synthetic panel's event
  panelId?: string; // an imported panel's event
  rowId: string;
  kind: string;
  date: string | null;
  note: string;
  recordedAt: string; // UTC, ISO 8601
  recordedBy: string; // the login name of whoever recorded it
  voided: OutreachVoid | null;
}

// What the host says of the log: available, or why not.
export type OutreachLog = { available: true } | { available: false; reason: string };

// The steps and their date labels, the longest note and the host's texts come
// from the one table of outreach kinds (workbench/registry/data).
export { outreachKinds, longestOutreachText } from "./outreachKinds";

// The step a fresh form offers.
export const defaultOutreachKind = "contacted";

export const characterCount = (text: string) => {
  let count = 0;
  for (const _ of text) count++;
  return count;
};

export const outreachKindLabel = (kind: string) => outreachKinds.find((k) => k.value === kind)?.label ?? kind;
export const outreachDateLabel = (kind: string) => outreachKinds.find((k) => k.value === kind)?.dateLabel;

// "Scheduled · 2027-01-15": an event's kind and, when it has one, its date.
export const outreachSummary = (event: Pick<OutreachEvent, "kind" | "date">) =>
  event.date ? `${outreachKindLabel(event.kind)} · ${event.date}` : outreachKindLabel(event.kind);

// The newest entry of a row's history (newest first) that is not voided.
export const latestStanding = (events: readonly OutreachEvent[]) => events.find((event) => !event.voided);

// The host rejects a refused call with what went wrong (`code`), the
// argument it concerns (`field`, empty for none) and the text to show.
export interface HostError {
  code: string;
  field: string;
  message: string;
}

const isHostError = (error: unknown): error is HostError =>
  typeof error === "object" && error !== null && typeof (error as HostError).message === "string";

// The text to show for a failed call.
export const hostErrorText = (error: unknown) =>
  isHostError(error) ? error.message : typeof error === "string" ? error : String(error);

// The argument a failed call's error concerns; empty for none.
export const hostErrorField = (error: unknown) =>
  isHostError(error) && typeof error.field === "string" ? error.field : "";

// Which field of the record form a host error is about.
export function recordErrorField(error: unknown): "date" | "note" | "form" {
  const field = hostErrorField(error);
  return field === "date" || field === "note" ? field : "form";
}

// Whether a host error about voiding is about the reason given.
export const isReasonError = (error: unknown) => hostErrorField(error) === "reason";

interface HostBridge {
  inHost?: boolean;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

const host = (): HostBridge | undefined => {
  const bridge = (window as unknown as { __TAVRIN__?: HostBridge }).__TAVRIN__;
  return bridge?.inHost ? bridge : undefined;
};

export const outreachInHost = () => host() !== undefined;

// Whose log: a synthetic panel's seed, or an imported panel's id (each
// imported panel keeps its outreach in a log of its own).
export type OutreachLogKey = number | string;

// The command for a log and its arguments naming it.
const forLog = (command: string, key: OutreachLogKey): [string, Record<string, unknown>] =>
  typeof key === "number" ? [command, { seed: key }] : [`panel_${command}`, { panelId: key }];

type LogAnswer = { available: boolean; reason?: string };
const logOf = (answer: LogAnswer): OutreachLog =>
  answer.available ? { available: true } : { available: false, reason: answer.reason ?? "unknown reason" };

// Each row's latest entry that is not voided, in a panel, and its latest one
// that is not a note (what may handle the row's gap).
export async function outreachForPanel(
  key: OutreachLogKey,
): Promise<{ log: OutreachLog; latest: Map<string, OutreachEvent>; current: OutreachEvent[] }> {
  const [command, log] = forLog("outreach_for_panel", key);
  const answer = (await host()!.invoke(command, log)) as LogAnswer & {
    latest?: OutreachEvent[];
    current?: OutreachEvent[];
  };
  return {
    log: logOf(answer),
    latest: new Map((answer.latest ?? []).map((event) => [event.rowId, event])),
    current: answer.current ?? [],
  };
}

// The host's local calendar day (YYYY-MM-DD): the day outreach dates are checked against.
export async function hostToday(): Promise<string> {
  return ((await host()!.invoke("host_today", {})) as { date: string }).date;
}

// Records one step for each row given, all of them or (with the host's reason) none.
export async function recordOutreachRows(entry: {
  logKey: OutreachLogKey;
  rowIds: readonly string[];
  kind: string;
}): Promise<number> {
  const [command, log] = forLog("outreach_record_rows", entry.logKey);
  const answer = (await host()!.invoke(command, { ...log, rowIds: [...entry.rowIds], kind: entry.kind })) as {
    recorded: number;
  };
  return answer.recorded;
}

// A row's events, newest first, voided ones included.
export async function outreachForRow(
  key: OutreachLogKey,
  rowId: string,
): Promise<{ log: OutreachLog; events: OutreachEvent[] }> {
  const [command, log] = forLog("outreach_for_row", key);
  const answer = (await host()!.invoke(command, { ...log, rowId })) as LogAnswer & {
    events?: OutreachEvent[];
  };
  return { log: logOf(answer), events: answer.events ?? [] };
}

// Records an event; settles once the host has committed it, or rejects with
// the host's reason. The date goes as typed: the host checks it.
export async function recordOutreach(event: {
  logKey: OutreachLogKey;
  rowId: string;
  kind: string;
  date: string | null;
  note: string;
}): Promise<OutreachEvent> {
  const [command, log] = forLog("outreach_record", event.logKey);
  const args: Record<string, unknown> = { ...log, rowId: event.rowId, kind: event.kind, note: event.note };
  if (event.date !== null) args.date = event.date;
  return (await host()!.invoke(command, args)) as OutreachEvent;
}

// Voids an entry of a row with the reason given; answers the entry as voided.
export async function voidOutreach(entry: {
  logKey: OutreachLogKey;
  rowId: string;
  eventId: number;
  reason: string;
}): Promise<OutreachEvent> {
  const [command, log] = forLog("outreach_void", entry.logKey);
  return (await host()!.invoke(command, {
    ...log,
    rowId: entry.rowId,
    eventId: entry.eventId,
    reason: entry.reason,
  })) as OutreachEvent;
}

// Writes the whole log as CSV through the desktop's save dialog.
export async function exportOutreach(): Promise<{ saved: boolean; path?: string }> {
  return (await host()!.invoke("outreach_export", {})) as { saved: boolean; path?: string };
}
