import { outreachSummary } from "./outreach";
import { handlingText, statusChipColors } from "./status";

// Under a row's status chip: what handles its gap, else its latest outreach step.
export const outreachLine = (row: {
  handling: string;
  handlingDate: string;
  latestStep: string;
  latestStepDate: string;
}) =>
  row.handling
    ? handlingText(row.handling, row.handlingDate)
    : row.latestStep
      ? outreachSummary({ kind: row.latestStep, date: row.latestStepDate || null })
      : undefined;

// The site and status cells that the work queue and the patient view draw
// alike. Plain functions, not components: they add nothing to a row's update.

export function siteCell(label: string, code: string) {
  return (
    <td role="cell">
      <div class="cell-label">{label}</div>
      <div class="cell-detail">{code}</div>
    </td>
  );
}

// The status chip, with the row's outreach line under it in the window: what
// handles its gap, or else its latest step.
export function statusCell(status: string, statusLabel: (status: string) => string, line?: string) {
  const chip = statusChipColors(status);
  return (
    <td role="cell">
      <span class={`chip ${chip.background} ${chip.text}`}>{statusLabel(status)}</span>
      {line && <div class="cell-detail outreach-line">{line}</div>}
    </td>
  );
}
