// Written by scripts/make-outreach-kinds.py from workbench/registry/data/outreach-kinds.json; do not edit.

// The steps, with the label of the date the host needs for those that take one.
export const outreachKinds: readonly { value: string; label: string; dateLabel?: string }[] = [
  { value: "contacted", label: "Contacted" },
  { value: "letter_sent", label: "Letter sent" },
  { value: "scheduled", label: "Scheduled", dateLabel: "Appointment date" },
  { value: "declined", label: "Declined" },
  { value: "deferred", label: "Deferred", dateLabel: "Deferred until" },
  { value: "completed_elsewhere", label: "Completed elsewhere", dateLabel: "Completed on" },
  { value: "note", label: "Note" },
];

// Longest note or reason the host keeps, in characters (code points, as the host counts).
export const longestOutreachText = 1000;
