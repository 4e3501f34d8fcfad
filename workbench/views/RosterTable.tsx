import { Component, type ComponentChildren } from "preact";
import { useRef, useState } from "preact/hooks";
import { formatCount } from "./format";
import { TableHead } from "./TableHead";
import { useStagedRows } from "./stagedRows";

const rosterColumns = ["Name", "MRN", "Age", "Department", "PCP"];

// One line of a roster, as either kind of panel gives it.
export interface RosterLineEntry {
  patientId: string;
  name: string;
  mrn: string;
  age: string; // as shown
  dept: string;
  pcp: string;
}

// The roster's count line: the panel's patients, and how many a search keeps
// (null without a search).
export const rosterCountLine = (whole: string, matching: number | null) =>
  matching === null ? whole : `${whole} · ${formatCount(matching)} ${matching === 1 ? "matches" : "match"} the search`;

export interface RosterTableProps {
  countLine: ComponentChildren; // under the title
  q: string; // the search text, as typed
  setQ: (q: string) => void;
  lines: RosterLineEntry[]; // the lines handed over, in name order
  matching: number; // every patient the search keeps
  moreLines: number; // how many "Show … more" adds
  onMore: () => void;
  onOpen: (patientId: string) => void; // a line asked for its patient
  startAt?: number; // the scroll offset the view is about to be restored to
}

// The panel roster: its search field and lines in name order. A line opens
// its patient by click, Enter or Space; the arrows, Page Up and Down, Home and
// End move along the lines, which are one Tab stop.
export function RosterTable({
  countLine,
  q,
  setQ,
  lines,
  matching,
  moreLines,
  onMore,
  onOpen,
  startAt,
}: RosterTableProps) {
  const body = useRef<HTMLTableSectionElement>(null);
  const staged = useStagedRows(lines, body, startAt);
  // The one line that Tab reaches; arrows move it (roving focus).
  const [focusIndex, setFocusIndex] = useState(0);
  const current = Math.min(focusIndex, Math.max(0, staged.length - 1));

  const focusLine = (index: number) => {
    const drawn = body.current?.children;
    if (!drawn || drawn.length === 0) return;
    const target = Math.max(0, Math.min(index, drawn.length - 1));
    setFocusIndex(target);
    (drawn[target] as HTMLElement).focus();
  };
  const lineIndex = (line: Element | null) =>
    line ? Array.prototype.indexOf.call(body.current?.children ?? [], line) : -1;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const line = (event.target as Element).closest("tr");
    const index = lineIndex(line);
    if (index < 0) return;
    const moves: Record<string, number> = {
      ArrowDown: index + 1,
      ArrowUp: index - 1,
      Home: 0,
      End: Number.MAX_SAFE_INTEGER,
      PageDown: index + 10,
      PageUp: index - 10,
    };
    if (event.key in moves) {
      event.preventDefault();
      focusLine(moves[event.key]);
    } else if ((event.key === "Enter" || event.key === " ") && line?.dataset.patientId) {
      event.preventDefault();
      onOpen(line.dataset.patientId);
    }
  };
  const onClick = (event: MouseEvent) => {
    const line = (event.target as Element).closest("tr");
    if (!line?.dataset.patientId) return;
    setFocusIndex(lineIndex(line));
    onOpen(line.dataset.patientId);
  };

  const more = Math.min(moreLines, matching - lines.length);
  return (
    <div>
      <h1 class="view-title">Panel roster</h1>
      <p class="count-line roster-count">{countLine}</p>
      <div class="filter-bar">
        <input
          type="search"
          class="filter-control search-field"
          placeholder="Search name or MRN…"
          aria-label="Search patients by name or MRN"
          value={q}
          onInput={(event) => setQ(event.currentTarget.value)}
        />
      </div>
      {matching === 0 ? (
        <div class="empty-state">
          <p>No patients match your search.</p>
        </div>
      ) : (
        <div class="card">
          {/* Laid out as a grid of fixed columns, so table semantics come as roles. */}
          <table class="table roster-table" role="table" aria-label="Panel roster">
            <TableHead columns={rosterColumns} />
            <tbody ref={body} role="rowgroup" onKeyDown={onKeyDown} onClick={onClick}>
              {/* Keyed by position, like the work queue: a new panel rewrites the
                  lines drawn. */}
              {staged.map((entry, position) => (
                <RosterLine key={position} entry={entry} reachable={position === current} />
              ))}
            </tbody>
          </table>
          {more > 0 && (
            <div class="table-footer">
              <p>{`Showing first ${formatCount(lines.length)} of ${formatCount(matching)} patients`}</p>
              <button type="button" class="export-button" onClick={onMore}>
                {`Show ${formatCount(more)} more`}
              </button>
            </div>
          )}
        </div>
      )}
    </div>
  );
}

interface RosterLineProps {
  entry: RosterLineEntry;
  reachable: boolean; // the table's tab stop
}

// One roster line; drawn again only when it is handed another entry.
class RosterLine extends Component<RosterLineProps> {
  shouldComponentUpdate(next: RosterLineProps) {
    return next.entry !== this.props.entry || next.reachable !== this.props.reachable;
  }

  render({ entry, reachable }: RosterLineProps) {
    return (
      <tr role="row" data-patient-id={entry.patientId} tabIndex={reachable ? 0 : -1}>
        <td role="cell" class="cell-strong">
          {entry.name}
        </td>
        <td role="cell" class="mono-cell">
          {entry.mrn}
        </td>
        <td role="cell">{entry.age}</td>
        <td role="cell">{entry.dept}</td>
        <td role="cell">{entry.pcp}</td>
      </tr>
    );
  }
}
