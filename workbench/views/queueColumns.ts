import type { ShownRow } from "./shownRow";
import { outreachSummary } from "./outreach";
import type { SortableColumn } from "./SortableHead";

// The work queue's own five columns, always shown, with the engine's sort keys.
export const queueBaseColumns: readonly SortableColumn[] = [
  { key: "patient", label: "Patient" },
  { key: "site", label: "Site" },
  { key: "status", label: "Status" },
  { key: "risk", label: "Risk / eligibility" },
  { key: "priority", label: "Priority" },
];

// Columns the "Columns" control adds after them, in this order.
export interface ExtraColumn extends SortableColumn {
  text: (row: ShownRow) => string;
  mono?: boolean; // dates and numbers line up
}

const orDash = (text: string) => text || "—";

export const queueExtraColumns: readonly ExtraColumn[] = [
  { key: "dueBy", label: "Due date", text: (row) => orDash(row.dueBy), mono: true },
  { key: "daysOverdue", label: "Days overdue", text: (row) => orDash(row.daysOverdue), mono: true },
  { key: "lastEvidenceOn", label: "Last completed", text: (row) => orDash(row.lastEvidenceOn), mono: true },
  {
    key: "latestStep",
    label: "Latest outreach",
    text: (row) => (row.latestStep ? outreachSummary({ kind: row.latestStep, date: row.latestStepDate || null }) : "—"),
  },
  { key: "pcp", label: "Clinician", text: (row) => row.pcp },
  { key: "department", label: "Department", text: (row) => row.department },
];

export const queueSortKeys: readonly string[] = [...queueBaseColumns, ...queueExtraColumns].map((c) => c.key);

// The extra columns chosen, in the catalogue's order; unknown keys are dropped.
export const chosenExtraColumns = (keys: readonly string[]) =>
  queueExtraColumns.filter((column) => keys.includes(column.key));
