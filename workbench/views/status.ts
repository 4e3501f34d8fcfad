// Texts and colours of the queue's status select and status chips.

import { outreachKinds } from "./outreachKinds";

export interface StatusOption {
  value: string;
  label: string;
}

// The status select, in the order it lists its choices. "ordered" and "na"
// have no choice of their own: they show under "All statuses" (and "ordered"
// under "Actionable only").
export const statusOptions: readonly StatusOption[] = [
  { value: "all", label: "All statuses" },
  { value: "actionable", label: "Actionable only" },
  { value: "overdue", label: "Overdue" },
  { value: "due", label: "Due" },
  { value: "unknown", label: "Unknown" },
  { value: "satisfied", label: "Satisfied" },
];

// Choices that read the outreach log, offered in the desktop window: the
// actionable rows that no current step handles, and those that one does, one
// choice for each kind of step that takes a date, under the kind's label.
export const stepChoiceOptions: readonly StatusOption[] = [
  { value: "needs_action", label: "Needs action" },
  ...outreachKinds.filter((kind) => kind.dateLabel).map(({ value, label }) => ({ value, label })),
];

// The status select of the desktop window: the queue's choices with those
// that read the outreach log.
export const windowStatusChoices: readonly StatusOption[] = [
  ...statusOptions.slice(0, 2),
  stepChoiceOptions[0],
  ...statusOptions.slice(2),
  ...stepChoiceOptions.slice(1),
];

// Labels of the counts: the choices by their names, statuses by their chips.
export const countLabel = (choice: string) =>
  choice === "actionable"
    ? "Actionable"
    : (stepChoiceOptions.find((option) => option.value === choice)?.label ?? statusLabel(choice));

// What handles a row's gap, and until when, under its status chip.
export function handlingText(handling: string, date: string): string {
  switch (handling) {
    case "scheduled":
      return `Scheduled ${date}`;
    case "deferred":
      return `Deferred until ${date}`;
    case "completed_elsewhere":
      return `Completed elsewhere ${date}`;
    case "appointment_passed":
      return `Appointment passed ${date} — confirm`;
  }
  return "";
}

const labels: Readonly<Record<string, string>> = {
  satisfied: "Satisfied",
  due: "Due",
  overdue: "Overdue",
  unknown: "Unknown",
  ordered: "Ordered",
  na: "N/A",
};

// The chip text of a row status; a status without a label shows as itself.
export function statusLabel(status: string): string {
  return Object.hasOwn(labels, status) ? labels[status] : status;
}

// Style sheet classes of a chip's background and text colour.
export interface ChipColors {
  background: string;
  text: string;
}

const chipColors: Readonly<Record<string, ChipColors>> = {
  overdue: { background: "bg-red-100", text: "text-red-900" },
  due: { background: "bg-amber-100", text: "text-amber-950" },
  satisfied: { background: "bg-emerald-100", text: "text-emerald-900" },
  unknown: { background: "bg-slate-100", text: "text-slate-800" },
};

// "ordered", "na" and any status not listed above share the slate chip.
const otherChipColors: ChipColors = { background: "bg-slate-100", text: "text-slate-700" };

export function statusChipColors(status: string): ChipColors {
  return Object.hasOwn(chipColors, status) ? chipColors[status] : otherChipColors;
}
