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

// How the host's texts about the date, the note and the reason open.
export const dateTextOpenings: readonly string[] = [
  "A scheduled step needs the appointment date.",
  "The appointment date must be today or later.",
  "A deferral needs the date it lasts until.",
  "The deferral must end after today.",
  "A completion elsewhere needs the date it was completed.",
  "The completion date must be today or earlier.",
  "Write the date as YYYY-MM-DD.",
  "There is no date ",
  "Only scheduled, deferred and completed-elsewhere steps take a date.",
];
export const noteTextOpenings: readonly string[] = [
  "The note must be at most 1,000 characters.",
  "The note must not contain control characters other than tab and line break.",
];
export const reasonTextOpenings: readonly string[] = [
  "Give the reason for voiding the entry.",
  "The reason must be at most 1,000 characters.",
  "The reason must not contain control characters other than tab and line break.",
];
