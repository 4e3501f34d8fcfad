import { Component, type ComponentChildren } from "preact";
import { useMemo, useRef, useState } from "preact/hooks";
import { ageSexText, type ShownRow } from "./shownRow";
import { queueBaseColumns, type ExtraColumn } from "./queueColumns";
import { outreachLine, siteCell, statusCell } from "./rowCells";
import { formatCount } from "./format";
import { SortableHead } from "./SortableHead";
import { useStagedRows } from "./stagedRows";

export interface QueueTableProps {
  rows: ShownRow[]; // the handed-over rows: the first ones of the selection
  total: number; // every selected row
  onMore?: () => void; // asks for the next rows beyond the handed-over ones
  onOpenPatient?: (id: string) => void; // a row asked for its patient (by the row's id)
  statusLabel: (status: string) => string;
  selectedId?: string | null; // the row whose details are open
  onOpen?: (id: string) => void; // a row asked for its details
  startAt?: number; // the scroll offset the view is about to be restored to
  actions?: ComponentChildren; // shown beside the footer line, or below the table without one
  below?: ComponentChildren; // shown after the table's card
  sort: string; // "" for the queue's order, a column key, or "-" and a key
  onSort: (sort: string) => void;
  extraColumns: readonly ExtraColumn[]; // chosen beyond the five
}

// Rows handed over at first, and added by each "Show … more"; the footer
// gives the full number beyond them.
export const queueTableCap = 200;
export const queueMoreRows = 200;

// Each added column takes a share of the width and at least 6.5rem; the
// table is then at least as wide as its columns, and the main area scrolls.
function extraColumnsStyle(extra: readonly ExtraColumn[]) {
  if (extra.length === 0) return undefined;
  return {
    "--queue-extra-columns": `repeat(${extra.length}, minmax(6.5rem, 110fr))`,
    minWidth: `${44 + 7 * extra.length}rem`,
  };
}

// Rows moved by PageUp and PageDown when the area's height is not known.
const defaultPage = 10;

export function QueueTable({
  rows,
  total,
  onMore,
  onOpenPatient,
  statusLabel,
  selectedId,
  onOpen,
  startAt,
  actions,
  below,
  sort,
  onSort,
  extraColumns,
}: QueueTableProps) {
  const body = useRef<HTMLTableSectionElement>(null);
  const columns = useMemo(() => [...queueBaseColumns, ...extraColumns], [extraColumns]);
  const drawn = useMemo(() => (total === 0 ? [] : rows), [rows, total]);
  const staged = useStagedRows(drawn, body, startAt);
  // The one row of the table that Tab reaches; arrows move it (roving focus).
  const [focusIndex, setFocusIndex] = useState(0);
  const current = Math.min(focusIndex, Math.max(0, staged.length - 1));

  if (total === 0) {
    return (
      <>
        <div class="empty-state">
          <p>No rows match your filters.</p>
        </div>
        {below}
      </>
    );
  }

  const focusRow = (index: number) => {
    const rowsDrawn = body.current?.children;
    if (!rowsDrawn || rowsDrawn.length === 0) return;
    const target = Math.max(0, Math.min(index, rowsDrawn.length - 1));
    setFocusIndex(target);
    (rowsDrawn[target] as HTMLElement).focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const row = (event.target as Element).closest("tr");
    const index = row ? Array.prototype.indexOf.call(body.current?.children ?? [], row) : -1;
    if (index < 0) return;
    const page = Math.max(1, Math.floor((row!.closest("main")?.clientHeight ?? 0) / 57)) || defaultPage;
    const moves: Record<string, number> = {
      ArrowDown: index + 1,
      ArrowUp: index - 1,
      Home: 0,
      End: Number.MAX_SAFE_INTEGER,
      PageDown: index + page,
      PageUp: index - page,
    };
    if (event.key in moves) {
      event.preventDefault();
      focusRow(moves[event.key]);
    } else if ((event.key === "Enter" || event.key === " ") && row?.dataset.rowId) {
      event.preventDefault();
      onOpen?.(row.dataset.rowId);
    } else if (event.key === "p" && !event.shiftKey && row?.dataset.rowId && onOpenPatient) {
      event.preventDefault();
      onOpenPatient(row.dataset.rowId);
    }
  };
  const onClick = (event: MouseEvent) => {
    const row = (event.target as Element).closest("tr");
    if (!row?.dataset.rowId || (event.target as Element).closest("a")) return;
    setFocusIndex(Array.prototype.indexOf.call(body.current?.children ?? [], row));
    // The patient's name opens the patient; the rest of the row its details.
    if (onOpenPatient && (event.target as Element).closest(".patient-name")) onOpenPatient(row.dataset.rowId);
    else onOpen?.(row.dataset.rowId);
  };

  const more = Math.min(queueMoreRows, total - rows.length);
  const footerLine = total > rows.length && (
    <div class="footer-count">
      <p>{`Showing first ${formatCount(rows.length)} of ${formatCount(total)} rows.`}</p>
      {onMore && (
        <button type="button" class="export-button" onClick={onMore}>
          {`Show ${formatCount(more)} more`}
        </button>
      )}
    </div>
  );
  // The table is laid out as a grid of fixed columns (see the style sheet), so
  // its table semantics are given as roles.
  return (
    <>
      <div class="card">
        <table class="table queue-table" role="table" aria-label="Work queue" style={extraColumnsStyle(extraColumns)}>
          <SortableHead columns={columns} sort={sort} onSort={onSort} />
          <tbody ref={body} role="rowgroup" onKeyDown={onKeyDown} onClick={onClick}>
            {/* Keyed by position: a new selection rewrites the texts of the rows
                already drawn instead of replacing them, which keeps typing fast. */}
            {staged.map((row, position) => (
              <QueueTableRow
                key={position}
                row={row}
                statusLabel={statusLabel}
                selected={row.id === selectedId}
                reachable={position === current}
                extraColumns={extraColumns}
              />
            ))}
          </tbody>
        </table>
        {footerLine && (
          <div class="table-footer">
            {footerLine}
            {actions}
          </div>
        )}
      </div>
      {!footerLine && actions && <div class="table-actions">{actions}</div>}
      {below}
    </>
  );
}

interface QueueTableRowProps {
  row: ShownRow;
  statusLabel: (status: string) => string;
  selected: boolean; // its details are open
  reachable: boolean; // the table's tab stop
  extraColumns: readonly ExtraColumn[];
}

// One body row; drawn again only when something it shows changes.
class QueueTableRow extends Component<QueueTableRowProps> {
  shouldComponentUpdate(next: QueueTableRowProps) {
    const now = this.props;
    return (
      next.row !== now.row ||
      next.statusLabel !== now.statusLabel ||
      next.selected !== now.selected ||
      next.reachable !== now.reachable ||
      next.extraColumns !== now.extraColumns
    );
  }

  render({ row, statusLabel, selected, reachable, extraColumns }: QueueTableRowProps) {
    return (
      <tr
        role="row"
        data-row-id={row.id}
        tabIndex={reachable ? 0 : -1}
        aria-selected={selected ? "true" : undefined}
        class={selected ? "row-selected" : undefined}
      >
        <td role="cell">
          <div class="cell-strong patient-name">{row.patientName}</div>
          <div class="cell-detail">{`${row.mrn} · ${ageSexText(row.age, row.sex)}`}</div>
        </td>
        {siteCell(row.siteLabel, row.siteCode)}
        {statusCell(row.status, statusLabel, outreachLine(row))}
        <td role="cell" class="risk-cell">
          {row.riskContext}
        </td>
        <td role="cell" class="mono-cell">
          {row.priorityScore}
        </td>
        {extraColumns.map((column) => (
          <td key={column.key} role="cell" class={column.mono ? "mono-cell" : undefined}>
            {column.text(row)}
          </td>
        ))}
      </tr>
    );
  }
}
