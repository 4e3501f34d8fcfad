import { useLayoutEffect, useRef } from "preact/hooks";
import { ageSexText, type Patient } from "./shownRow";
import { outreachLine, siteCell, statusCell } from "./rowCells";
import { TableHead } from "./TableHead";

const patientColumns = ["Site", "Status", "Due date", "Last completed"];

export interface PatientViewProps {
  patient: Patient;
  backLabel: string; // what closing returns to, e.g. "Back to work queue"
  onClose: () => void;
  onOpen: (rowId: string) => void; // a row asked for its details
  selectedId: string | null; // the row whose details are open
  statusLabel: (status: string) => string;
}

// One patient: who they are (an age the record cannot tell is null), their
// clinician, and every one of their rows in the work queue's order. A row
// opens its details as in the queue; the first row takes the focus when the
// view opens.
export function PatientView({ patient, backLabel, onClose, onOpen, selectedId, statusLabel }: PatientViewProps) {
  const body = useRef<HTMLTableSectionElement>(null);
  useLayoutEffect(() => {
    (body.current?.firstElementChild as HTMLElement | null)?.focus();
  }, [patient.patientId]);

  const rowsDrawn = () => Array.from(body.current?.children ?? []) as HTMLElement[];
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const row = (event.target as Element).closest("tr");
    const rows = rowsDrawn();
    const index = row ? rows.indexOf(row) : -1;
    if (index < 0) return;
    const moves: Record<string, number> = { ArrowDown: index + 1, ArrowUp: index - 1, Home: 0, End: rows.length - 1 };
    if (event.key in moves) {
      event.preventDefault();
      rows[Math.max(0, Math.min(moves[event.key], rows.length - 1))].focus();
    } else if ((event.key === "Enter" || event.key === " ") && row?.dataset.rowId) {
      event.preventDefault();
      onOpen(row.dataset.rowId);
    }
  };
  const onClick = (event: MouseEvent) => {
    const row = (event.target as Element).closest("tr");
    if (row?.dataset.rowId) onOpen(row.dataset.rowId);
  };

  return (
    <div class="patient-view">
      <h1 class="view-title">{patient.name}</h1>
      <p class="count-line">{`MRN ${patient.mrn} · ${ageSexText(patient.age, patient.sex)}`}</p>
      <p class="count-line patient-clinician">{`Primary care: ${patient.pcp} · ${patient.dept}`}</p>
      <div class="card">
        <table class="table patient-table" role="table" aria-label={`Screening rows of ${patient.name}`}>
          <TableHead columns={patientColumns} />
          <tbody ref={body} role="rowgroup" onKeyDown={onKeyDown} onClick={onClick}>
            {patient.rows.map((row) => {
              const selected = row.id === selectedId;
              return (
                <tr
                  key={row.id}
                  role="row"
                  data-row-id={row.id}
                  tabIndex={0}
                  aria-selected={selected ? "true" : undefined}
                  class={selected ? "row-selected" : undefined}
                >
                  {siteCell(row.siteLabel, row.siteCode)}
                  {statusCell(row.status, statusLabel, outreachLine(row))}
                  <td role="cell" class="mono-cell">
                    {row.dueBy ?? "—"}
                  </td>
                  <td role="cell" class="mono-cell">
                    {row.lastEvidenceOn ?? "—"}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <div class="table-actions">
        <button type="button" class="export-button" onClick={onClose}>
          {backLabel}
        </button>
      </div>
    </div>
  );
}
