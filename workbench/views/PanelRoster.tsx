import { Component } from "preact";
import { useMemo, useRef, useState } from "preact/hooks";
import { engine, type PanelHandle, type RosterEntry } from "./engine";
import { formatCount } from "./format";
import { TableHead } from "./TableHead";
import { useStagedRows } from "./stagedRows";

const rosterColumns = ["Name", "MRN", "Age", "Department", "PCP"];

export interface PanelRosterProps {
  panel: PanelHandle;
  q: string; // the roster's search text, as typed
  setQ: (q: string) => void;
  limit: number; // lines drawn at most
  onMore: () => void; // asks for the next lines
  onOpen: (patientId: string) => void; // a line asked for its patient
  startAt?: number; // the scroll offset the view is about to be restored to
}

// Lines drawn at first, and added by each "Show … more".
export const rosterFirstLines = 300;
export const rosterMoreLines = 200;

// Names compare by the page's default locale.
const collator = new Intl.Collator();

export function PanelRoster({ panel, q, setQ, limit, onMore, onOpen, startAt }: PanelRosterProps) {
  // Made afresh each time the roster opens (the view is mounted anew) and
  // whenever the panel changes while it shows; the sort is stable, so equal
  // names keep panel order.
  const entries = useMemo(
    () =>
      engine()
        .roster(panel)
        .sort((a, b) => collator.compare(a.name, b.name)),
    [panel],
  );
  // The engine tells which patients a search keeps; they stay in name order.
  const matching = useMemo(() => {
    if (q.trim() === "") return entries;
    performance.mark("roster-search-start");
    const kept = new Set(
      engine()
        .roster(panel, q)
        .map((entry) => entry.patientId),
    );
    const found = entries.filter((entry) => kept.has(entry.patientId));
    performance.measure("roster-search", "roster-search-start");
    return found;
  }, [entries, panel, q]);
  const body = useRef<HTMLTableSectionElement>(null);
  const shown = useMemo(() => matching.slice(0, limit), [matching, limit]);
  const staged = useStagedRows(shown, body, startAt);
  // The one line that Tab reaches; arrows move it (roving focus).
  const [focusIndex, setFocusIndex] = useState(0);
  const current = Math.min(focusIndex, Math.max(0, staged.length - 1));

  const focusLine = (index: number) => {
    const lines = body.current?.children;
    if (!lines || lines.length === 0) return;
    const target = Math.max(0, Math.min(index, lines.length - 1));
    setFocusIndex(target);
    (lines[target] as HTMLElement).focus();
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

  const more = Math.min(rosterMoreLines, matching.length - shown.length);
  return (
    <div>
      <h1 class="view-title">Panel roster</h1>
      <p class="count-line roster-count">
        {`${formatCount(entries.length)} patients on the local panel`}
        {matching !== entries &&
          ` · ${formatCount(matching.length)} ${matching.length === 1 ? "matches" : "match"} the search`}
      </p>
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
      {matching.length === 0 ? (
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
              <p>{`Showing first ${formatCount(shown.length)} of ${formatCount(matching.length)} patients`}</p>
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
  entry: RosterEntry;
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
