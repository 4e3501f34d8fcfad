import { Component } from "preact";
import { useMemo, useRef } from "preact/hooks";
import type { ShownRow } from "./engine";
import { formatCount } from "./format";
import { useStagedRows } from "./stagedRows";
import { statusChipColors } from "./status";

export interface QueueTableProps {
  rows: ShownRow[]; // the handed-over rows, at most the table's cap
  total: number; // every selected row
  statusLabel: (status: string) => string;
}

// Rows drawn at most; the footer gives the full number beyond it.
export const queueTableCap = 200;

export function QueueTable({ rows, total, statusLabel }: QueueTableProps) {
  const body = useRef<HTMLTableSectionElement>(null);
  const drawn = useMemo(() => (total === 0 ? [] : rows.slice(0, queueTableCap)), [rows, total]);
  const staged = useStagedRows(drawn, body);
  if (total === 0) {
    return (
      <div class="empty-state">
        <p>No rows match your filters.</p>
      </div>
    );
  }
  // The table is laid out as a grid of fixed columns (see the style sheet), so
  // its table semantics are given as roles.
  return (
    <div class="card">
      <table class="table queue-table" role="table">
        <thead role="rowgroup">
          <tr role="row">
            <th scope="col" role="columnheader">
              Patient
            </th>
            <th scope="col" role="columnheader">
              Site
            </th>
            <th scope="col" role="columnheader">
              Status
            </th>
            <th scope="col" role="columnheader">
              Risk / eligibility
            </th>
            <th scope="col" role="columnheader">
              Priority
            </th>
          </tr>
        </thead>
        <tbody ref={body} role="rowgroup">
          {/* Keyed by position: a new selection rewrites the texts of the rows
              already drawn instead of replacing them, which keeps typing fast. */}
          {staged.map((row, position) => (
            <QueueTableRow key={position} row={row} statusLabel={statusLabel} />
          ))}
        </tbody>
      </table>
      {total > queueTableCap && (
        <p class="table-footer">{`Showing first ${queueTableCap} of ${formatCount(total)} rows.`}</p>
      )}
    </div>
  );
}

interface QueueTableRowProps {
  row: ShownRow;
  statusLabel: (status: string) => string;
}

// One body row; drawn again only when it is handed another row.
class QueueTableRow extends Component<QueueTableRowProps> {
  shouldComponentUpdate(next: QueueTableRowProps) {
    return next.row !== this.props.row || next.statusLabel !== this.props.statusLabel;
  }

  render({ row, statusLabel }: QueueTableRowProps) {
    const chip = statusChipColors(row.status);
    return (
      <tr role="row" data-row-id={row.id}>
        <td role="cell">
          <div class="cell-strong">{row.patientName}</div>
          <div class="cell-detail">{`${row.mrn} · ${row.age}${row.sex}`}</div>
        </td>
        <td role="cell">
          <div class="cell-label">{row.siteLabel}</div>
          <div class="cell-detail">{row.siteCode}</div>
        </td>
        <td role="cell">
          <span class={`chip ${chip.background} ${chip.text}`}>{statusLabel(row.status)}</span>
        </td>
        <td role="cell" class="risk-cell">
          {row.riskContext}
        </td>
        <td role="cell" class="mono-cell">
          {row.priorityScore}
        </td>
      </tr>
    );
  }
}
