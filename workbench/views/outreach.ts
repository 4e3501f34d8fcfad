// The outreach log kept by the desktop host, reached through its bridge. In a
// plain browser there is no host, and no outreach control is drawn.

export interface OutreachEvent {
  id: number;
  rowId: string;
  kind: string;
  date: string | null;
  note: string;
  recordedAt: string;
}

// What the host says of the log: available, or why not.
export type OutreachLog = { available: true } | { available: false; reason: string };

export const outreachKinds: readonly { value: string; label: string; takesDate?: "appointment" | "until" }[] = [
  { value: "contacted", label: "Contacted" },
  { value: "letter_sent", label: "Letter sent" },
  { value: "scheduled", label: "Scheduled", takesDate: "appointment" },
  { value: "declined", label: "Declined" },
  { value: "deferred", label: "Deferred", takesDate: "until" },
  { value: "completed_elsewhere", label: "Completed elsewhere" },
  { value: "note", label: "Note" },
];

export const outreachKindLabel = (kind: string) => outreachKinds.find((k) => k.value === kind)?.label ?? kind;

// "Scheduled · 2027-01-15": an event's kind and, when it has one, its date.
export const outreachSummary = (event: Pick<OutreachEvent, "kind" | "date">) =>
  event.date ? `${outreachKindLabel(event.kind)} · ${event.date}` : outreachKindLabel(event.kind);

interface HostBridge {
  inHost?: boolean;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

const host = (): HostBridge | undefined => {
  const bridge = (window as unknown as { __TAVRIN__?: HostBridge }).__TAVRIN__;
  return bridge?.inHost ? bridge : undefined;
};

export const outreachInHost = () => host() !== undefined;

type LogAnswer = { available: boolean; reason?: string };
const logOf = (answer: LogAnswer): OutreachLog =>
  answer.available ? { available: true } : { available: false, reason: answer.reason ?? "unknown reason" };

// Each row's latest event in a panel.
export async function outreachForPanel(
  seed: number,
): Promise<{ log: OutreachLog; latest: Map<string, OutreachEvent> }> {
  const answer = (await host()!.invoke("outreach_for_panel", { seed })) as LogAnswer & { latest?: OutreachEvent[] };
  return { log: logOf(answer), latest: new Map((answer.latest ?? []).map((event) => [event.rowId, event])) };
}

// A row's events, newest first.
export async function outreachForRow(
  seed: number,
  rowId: string,
): Promise<{ log: OutreachLog; events: OutreachEvent[] }> {
  const answer = (await host()!.invoke("outreach_for_row", { seed, rowId })) as LogAnswer & {
    events?: OutreachEvent[];
  };
  return { log: logOf(answer), events: answer.events ?? [] };
}

// Records an event; settles once the host has committed it, or rejects with
// the host's reason.
export async function recordOutreach(event: {
  seed: number;
  rowId: string;
  kind: string;
  date: string | null;
  note: string;
}): Promise<OutreachEvent> {
  const args: Record<string, unknown> = { seed: event.seed, rowId: event.rowId, kind: event.kind, note: event.note };
  if (event.date) args.date = event.date;
  return (await host()!.invoke("outreach_record", args)) as OutreachEvent;
}

// Writes the whole log as CSV through the desktop's save dialog.
export async function exportOutreach(): Promise<{ saved: boolean; path?: string }> {
  return (await host()!.invoke("outreach_export", {})) as { saved: boolean; path?: string };
}
