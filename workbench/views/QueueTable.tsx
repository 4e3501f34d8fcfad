import type { ShownRow } from "./engine";
import { formatCount } from "./format";
import { statusChipColors } from "./status";

export interface QueueTableProps {
  rows: ShownRow[]; // the handed-over rows, at most the table's cap
  total: number; // every selected row
  statusLabel: (status: string) => string;
}

// Rows drawn at most; the footer gives the full number beyond it.
export const queueTableCap = 200;

export function QueueTable({ rows, total, statusLabel }: QueueTableProps) {
  if (total === 0) {
    return (
      <div class="empty-state">
        <p>No rows match your filters.</p>
      </div>
    );
  }
  return (
    <div class="card">
      <table class="table">
        <thead>
          <tr>
            <th scope="col">Patient</th>
            <th scope="col">Site</th>
            <th scope="col">Status</th>
            <th scope="col">Risk / eligibility</th>
            <th scope="col">Priority</th>
          </tr>
        </thead>
        <tbody>
          {rows.slice(0, queueTableCap).map((row, position) => {
            const chip = statusChipColors(row.status);
            // Keyed by position: a new selection rewrites the texts of the rows
            // already drawn instead of replacing them, which keeps typing fast.
            return (
              <tr key={position} data-row-id={row.id}>
                <td>
                  <div class="cell-strong">{row.patientName}</div>
                  <div class="cell-detail">{`${row.mrn} · ${row.age}${row.sex}`}</div>
                </td>
                <td>
                  <div class="cell-label">{row.siteLabel}</div>
                  <div class="cell-detail">{row.siteCode}</div>
                </td>
                <td>
                  <span class={`chip ${chip.background} ${chip.text}`}>{statusLabel(row.status)}</span>
                </td>
                <td class="risk-cell">{row.riskContext}</td>
                <td class="mono-cell">{row.priorityScore}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {total > queueTableCap && (
        <p class="table-footer">{`Showing first ${queueTableCap} of ${formatCount(total)} rows.`}</p>
      )}
    </div>
  );
}
