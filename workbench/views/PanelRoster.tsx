import { useMemo } from "preact/hooks";
import { engine, type PanelHandle } from "./engine";
import { formatCount } from "./format";

export interface PanelRosterProps {
  panel: PanelHandle;
}

// Lines drawn at most; nothing tells about the ones left out.
const rosterCap = 300;

// Names compare by the page's default locale.
const collator = new Intl.Collator();

export function PanelRoster({ panel }: PanelRosterProps) {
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
  return (
    <div>
      <h1 class="view-title">Panel roster</h1>
      <p class="count-line roster-count">{`${formatCount(entries.length)} patients on the local panel`}</p>
      <div class="card">
        <table class="table">
          <thead>
            <tr>
              <th scope="col">Name</th>
              <th scope="col">MRN</th>
              <th scope="col">Age</th>
              <th scope="col">Department</th>
              <th scope="col">PCP</th>
            </tr>
          </thead>
          <tbody>
            {entries.slice(0, rosterCap).map((entry) => (
              <tr key={entry.patientId}>
                <td class="cell-strong">{entry.name}</td>
                <td class="mono-cell">{entry.mrn}</td>
                <td>{entry.age}</td>
                <td>{entry.dept}</td>
                <td>{entry.pcp}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
