import { Component } from "preact";
import { useMemo, useRef } from "preact/hooks";
import { engine, type PanelHandle, type RosterEntry } from "./engine";
import { formatCount } from "./format";
import { TableHead } from "./TableHead";
import { useStagedRows } from "./stagedRows";

const rosterColumns = ["Name", "MRN", "Age", "Department", "PCP"];

export interface PanelRosterProps {
  panel: PanelHandle;
  startAt?: number; // the scroll offset the view is about to be restored to
}

// Lines drawn at most; nothing tells about the ones left out.
const rosterCap = 300;

// Names compare by the page's default locale.
const collator = new Intl.Collator();

export function PanelRoster({ panel, startAt }: PanelRosterProps) {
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
  const body = useRef<HTMLTableSectionElement>(null);
  const shown = useMemo(() => entries.slice(0, rosterCap), [entries]);
  const staged = useStagedRows(shown, body, startAt);
  return (
    <div>
      <h1 class="view-title">Panel roster</h1>
      <p class="count-line roster-count">{`${formatCount(entries.length)} patients on the local panel`}</p>
      <div class="card">
        {/* Laid out as a grid of fixed columns, so table semantics come as roles. */}
        <table class="table roster-table" role="table" aria-label="Panel roster">
          <TableHead columns={rosterColumns} />
          <tbody ref={body} role="rowgroup">
            {/* Keyed by position, like the work queue: a new panel rewrites the
                lines drawn. */}
            {staged.map((entry, position) => (
              <RosterLine key={position} entry={entry} />
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

// One roster line; drawn again only when it is handed another entry.
class RosterLine extends Component<{ entry: RosterEntry }> {
  shouldComponentUpdate(next: { entry: RosterEntry }) {
    return next.entry !== this.props.entry;
  }

  render({ entry }: { entry: RosterEntry }) {
    return (
      <tr role="row" data-patient-id={entry.patientId}>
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
