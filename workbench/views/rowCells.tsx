import { outreachSummary, type OutreachEvent } from "./outreach";
import { statusChipColors } from "./status";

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

// The status chip, with the row's latest outreach step under it in the window.
export function statusCell(status: string, statusLabel: (status: string) => string, outreach?: OutreachEvent) {
  const chip = statusChipColors(status);
  return (
    <td role="cell">
      <span class={`chip ${chip.background} ${chip.text}`}>{statusLabel(status)}</span>
      {outreach && <div class="cell-detail outreach-line">{outreachSummary(outreach)}</div>}
    </td>
  );
}
