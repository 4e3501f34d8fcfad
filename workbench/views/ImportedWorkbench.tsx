import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Patient } from "./shownRow";
import { formatCount } from "./format";
import { ImportedRowDetails } from "./ImportedRowDetails";
import { useUnsavedNote } from "./unsavedNote";
import { MeasuresView, populationWords, type ShownPopulation } from "./MeasuresView";
import { PatientView } from "./PatientView";
import { RosterTable, rosterCountLine } from "./RosterTable";
import { useMailingExport, type MailingSource } from "./MailingExport";
import { hostErrorText, outreachForPanel, recordOutreachRows } from "./outreach";
import {
  exportMailing,
  exportQueueCsv,
  openPanel,
  panelPatient,
  panelRoster,
  panelRow,
  panelRows,
  type ImportedPatient,
  patientOf,
  shownRowOf,
  type ImportedRowDetails as Details,
  type ImportedChoice,
  type ImportedRows,
  type PanelEntry,
} from "./panels";
import { QueueFilterBar } from "./QueueFilterBar";
import { chosenExtraColumns } from "./queueColumns";
import { QueueTable, queueMoreRows, queueTableCap } from "./QueueTable";
import { queueFooterTools, type QueueTool } from "./QueueTools";
import type { View } from "./Sidebar";
import { statusLabel, windowStatusChoices } from "./status";
import { WorkbenchFrame } from "./WorkbenchFrame";

const rosterFirst = 300;
const rosterMore = 200;

const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

// Asks the host each time the inputs change; an answer to an older question
// is dropped. The question goes out as soon as the change is rendered, not
// after the frame that shows it, so that the answer can be in the next frame.
function useHostAnswer<T>(ask: () => Promise<T>, inputs: unknown[]): { answer: T | null; error: string } {
  const [state, setState] = useState<{ answer: T | null; error: string }>({ answer: null, error: "" });
  useLayoutEffect(() => {
    let live = true;
    ask().then(
      (answer) => live && setState({ answer, error: "" }),
      (error) => live && setState((s) => ({ answer: s.answer, error: hostErrorText(error) })),
    );
    return () => {
      live = false;
    };
  }, inputs);
  return state;
}

// A clinic's imported panel in the same views as the synthetic one, with the
// rows, patients and details from the desktop host. Its search texts live in
// the page only: nothing of a patient goes to the page's storage.
export function ImportedWorkbench({
  panel,
  view,
  onViewChange,
  panelChoice,
  onImport,
  onManage,
}: {
  panel: PanelEntry;
  view: View;
  onViewChange: (view: View) => void;
  panelChoice: ComponentChildren;
  onImport: () => void;
  onManage: (mode: "rename" | "remove") => void;
}) {
  const [q, setQ] = useState("");
  const [status, setStatus] = useState("actionable");
  const [site, setSite] = useState("all");
  const [sort, setSort] = useState("");
  // The patients of one Measures count, when the queue was opened from it.
  const [population, setPopulation] = useState<ShownPopulation | null>(null);
  // The Measures view's year, kept while the panel is shown.
  const [measuresYear, setMeasuresYear] = useState("");
  // The queue's added columns and its open tool, kept while the panel is shown.
  const [columnKeys, setColumnKeys] = useState<string[]>([]);
  // One array for every drawing, so that rows whose texts did not change are not drawn again.
  const extraColumns = useMemo(() => chosenExtraColumns(columnKeys), [columnKeys]);
  const [tool, setTool] = useState<QueueTool | null>(null);
  const [limit, setLimit] = useState(queueTableCap);
  const [rosterQ, setRosterQ] = useState("");
  const [rosterLimit, setRosterLimit] = useState(rosterFirst);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  // The patient whose view is open, over the view it was opened from.
  const [patientId, setPatientId] = useState<string | null>(null);
  const main = useRef<HTMLElement>(null);

  // The host reads the panel on a thread of its own; the page asks until it
  // is ready, and only then for rows, so that the window never waits.
  const [ready, setReady] = useState(false);
  const [openError, setOpenError] = useState("");
  useEffect(() => {
    let live = true;
    let timer = 0;
    const ask = () =>
      openPanel(panel.id).then(
        (answer) => {
          if (!live) return;
          if (answer.state === "ready") setReady(true);
          else timer = window.setTimeout(ask, 50);
        },
        (error) => live && setOpenError(hostErrorText(error)),
      );
    ask();
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [panel.id]);

  const choiceKey = JSON.stringify([panel.id, q, status, site, sort, population]);
  // Counts the changes to the panel's outreach log: the rows are asked again,
  // as what handles their gaps may have changed.
  const [outreachRead, setOutreachRead] = useState(0);
  const rows = useHostAnswer<ImportedRows | null>(() => {
    if (!ready) return Promise.resolve(null);
    performance.mark("imported-rows-start");
    return panelRows(panel.id, { q, status, site, sort, population, limit }).then((answer) => {
      performance.measure("imported-rows", "imported-rows-start");
      return answer;
    });
  }, [ready, choiceKey, limit, outreachRead]);
  const roster = useHostAnswer(
    () => (ready && view === "roster" ? panelRoster(panel.id, rosterQ, rosterLimit) : Promise.resolve(null)),
    [ready, panel.id, view, rosterQ, rosterLimit],
  );
  const patient = useHostAnswer(
    () => (!ready || patientId === null ? Promise.resolve(null) : panelPatient(panel.id, patientId)),
    [ready, panel.id, patientId, outreachRead],
  );
  const details = useHostAnswer<Details | null>(
    () => (!ready || selectedId === null ? Promise.resolve(null) : panelRow(panel.id, selectedId)),
    [ready, panel.id, selectedId],
  );

  // Each row's latest outreach step, from the panel's own log.
  const outreach = useHostAnswer(() => outreachForPanel(panel.id), [panel.id, outreachRead]);
  const shown = useMemo(
    () => (rows.answer ? rows.answer.rows.map((row) => shownRowOf(row, outreach.answer?.latest.get(row.id))) : []),
    [rows.answer, outreach.answer],
  );
  const stats = rows.answer?.statusCounts ?? [];
  const mailing = useMailingExport(
    importedMailingSource(panel.id, { q, status, site, sort, population }, () => setOutreachRead((n) => n + 1)),
  );
  const siteOptions = useMemo(() => (rows.answer?.siteCounts ?? []).map((c) => c.siteCode), [rows.answer]);
  const footer = queueFooterTools({
    tool,
    setTool,
    columnKeys,
    setColumnKeys,
    counts: rows.answer && {
      statusCounts: rows.answer.statusCounts,
      choiceCounts: rows.answer.choiceCounts ?? [],
      siteCounts: rows.answer.siteCounts,
    },
    mailing,
    exportAction: (
      <ImportedExport
        save={() => exportQueueCsv(panel.id, { q, status, site, sort, population })}
        choice={choiceKey}
        total={rows.answer?.total ?? 0}
      />
    ),
  });

  // The open patient as the patient view draws it, each row with its latest step.
  const patientShown = useMemo((): Patient | null => {
    const found = patient.answer;
    if (!found || found.patientId !== patientId) return null;
    return patientOf(found, (rowId) => outreach.answer?.latest.get(rowId));
  }, [patient.answer, patientId, outreach.answer]);
  // Every way of leaving the row (another row, closing, the patient view, another view) asks first
  // about an unsaved note.
  const { leaveRow, asking, keepDraft, discardDraft, draftChanged } = useUnsavedNote(selectedId);
  const openRow = (id: string) => {
    if (id !== selectedId) leaveRow(() => setSelectedId(id));
  };
  const closeRow = () =>
    leaveRow(() => {
      const id = selectedId;
      setSelectedId(null);
      if (id !== null) main.current?.querySelector<HTMLElement>(`tr[data-row-id="${CSS.escape(id)}"]`)?.focus();
    });
  // Where the focus goes back to when the patient view closes.
  const patientOpener = useRef("");
  const openPatient = (id: string, opener: string) =>
    leaveRow(() => {
      patientOpener.current = opener;
      setSelectedId(null);
      setPatientId(id);
    });
  const closePatient = () =>
    leaveRow(() => {
      setSelectedId(null);
      setPatientId(null);
      const opener = patientOpener.current;
      requestAnimationFrame(() => main.current?.querySelector<HTMLElement>(opener)?.focus());
    });
  const choose =
    <T,>(set: (value: T) => void) =>
    (value: T) => {
      setLimit(queueTableCap);
      if (main.current) main.current.scrollTop = 0;
      set(value);
    };

  // Escape closes the details, then the patient view; "/" goes to the search field.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
      const active = document.activeElement;
      const typing = active instanceof HTMLInputElement || active instanceof HTMLSelectElement;
      if (event.key === "Escape" && asking) {
        event.preventDefault();
        keepDraft();
      } else if (event.key === "Escape" && selectedId !== null) {
        event.preventDefault();
        closeRow();
      } else if (event.key === "Escape" && patientId !== null) {
        event.preventDefault();
        closePatient();
      } else if (event.key === "/" && !typing) {
        const search = document.querySelector<HTMLInputElement>('input[type="search"]');
        if (!search) return;
        event.preventDefault();
        search.focus();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [selectedId, patientId, asking]);

  const aside =
    (view === "worklist" || patientId !== null) && selectedId !== null && details.answer ? (
      <ImportedRowDetails
        details={details.answer}
        onClose={closeRow}
        panelId={panel.id}
        onOutreachChange={() => setOutreachRead((n) => n + 1)}
        draft={{ onDraftChange: draftChanged, asking, onKeep: keepDraft, onDiscard: discardDraft }}
      />
    ) : null;

  return (
    <WorkbenchFrame
      view={view}
      onViewChange={(next) =>
        leaveRow(() => {
          setSelectedId(null);
          setPatientId(null);
          onViewChange(next);
        })
      }
      stats={stats}
      seed={0}
      onSeedChange={() => {}}
      mainRef={main}
      aside={aside}
      onImport={onImport}
      panelChoice={panelChoice}
      seedField={false}
      measures
      onManage={onManage}
    >
      {patientId !== null ? (
        patientShown ? (
          <PatientView
            patient={patientShown}
            backLabel={view === "roster" ? "Back to roster" : "Back to work queue"}
            onClose={closePatient}
            onOpen={openRow}
            selectedId={selectedId}
            statusLabel={statusLabel}
          />
        ) : (
          <p class="count-line">{patient.error || "Reading the patient…"}</p>
        )
      ) : view === "measures" && !ready ? (
        <p class="count-line">Reading the panel…</p>
      ) : view === "measures" ? (
        <MeasuresView
          panelId={panel.id}
          year={measuresYear}
          setYear={setMeasuresYear}
          onOpenGaps={(code) => {
            setStatus("actionable");
            setSite(code);
            setQ("");
            setPopulation(null);
            setLimit(queueTableCap);
            onViewChange("worklist");
          }}
          onShowPopulation={(chosen) => {
            setStatus("all");
            setSite(chosen.siteCode);
            setQ("");
            setPopulation(chosen);
            setLimit(queueTableCap);
            onViewChange("worklist");
          }}
        />
      ) : view === "roster" ? (
        <ImportedRoster
          patients={panel.patients ?? 0}
          onOpen={(id) => openPatient(id, `tr[data-patient-id="${CSS.escape(id)}"]`)}
          q={rosterQ}
          setQ={(text) => {
            setRosterQ(text);
            setRosterLimit(rosterFirst);
          }}
          answer={roster.answer}
          onMore={() => setRosterLimit((n) => n + rosterMore)}
        />
      ) : (
        <>
          <div class="queue-heading">
            <h1 class="view-title">Work queue</h1>
            <p class="count-line" aria-live="polite">
              {rows.answer
                ? `${formatCount(panel.patients ?? 0)} patients · ${formatCount(rows.answer.total)} rows shown · as of ${rows.answer.asOf}`
                : "Reading the panel…"}
            </p>
          </div>
          {(openError || rows.error) && (
            <p class="import-error" role="alert">
              {openError || rows.error}
            </p>
          )}
          {population && (
            <p class="population-note">
              <span>{`${capitalized(populationWords(population.group))} of ${population.title}, ${population.period}: ${formatCount(population.count)} ${population.count === 1 ? "patient" : "patients"}`}</span>
              <button type="button" class="export-button" onClick={() => choose(setPopulation)(null)}>
                Show every patient
              </button>
            </p>
          )}
          <QueueFilterBar
            q={q}
            setQ={choose(setQ)}
            status={status}
            setStatus={choose(setStatus)}
            site={site}
            setSite={choose(setSite)}
            siteOptions={siteOptions}
            statusChoices={windowStatusChoices}
          />
          {rows.answer && (
            <QueueTable
              rows={shown}
              total={rows.answer.total}
              onMore={() => setLimit((n) => n + queueMoreRows)}
              statusLabel={statusLabel}
              selectedId={selectedId}
              onOpen={openRow}
              onOpenPatient={(rowId) => {
                const row = shown.find((r) => r.id === rowId);
                if (row?.patientId) openPatient(row.patientId, `tr[data-row-id="${CSS.escape(rowId)}"]`);
              }}
              sort={sort}
              onSort={choose(setSort)}
              extraColumns={extraColumns}
              actions={footer.actions}
              below={footer.below}
            />
          )}
        </>
      )}
    </WorkbenchFrame>
  );
}

// An imported panel's mailing: the host writes the file of the choice
// through its save dialog and names the gap rows it lists; the letters go to
// the panel's own log.
function importedMailingSource(panelId: string, choice: ImportedChoice, onRecorded: () => void): MailingSource {
  return {
    choice: JSON.stringify([panelId, choice]),
    exportFile: async () => {
      const answer = await exportMailing(panelId, choice);
      if (answer.patients === 0) return { kind: "empty" };
      if (!answer.saved) return { kind: "cancelled" };
      return {
        kind: "saved",
        patients: answer.patients,
        rowIds: answer.rowIds,
        where: answer.path ?? "the file chosen",
      };
    },
    recordLetters: (rowIds) => recordOutreachRows({ logKey: panelId, rowIds, kind: "letter_sent" }),
    onRecorded,
  };
}

// "Export CSV" of an imported panel: the host writes every row of the choice
// through its save dialog. What it says belongs to the choice it was said for.
function ImportedExport({
  save,
  choice,
  total,
}: {
  save: () => Promise<{ saved: boolean; path?: string }>;
  choice: string;
  total: number;
}) {
  const [said, setSaid] = useState({ choice, text: "" });
  const text = said.choice === choice ? said.text : "";
  const exportRows = async () => {
    try {
      const result = await save();
      const rows = `${formatCount(total)} ${total === 1 ? "row" : "rows"}`;
      if (result.saved) setSaid({ choice, text: `Exported ${rows} to ${result.path ?? "the file chosen"}.` });
    } catch (error) {
      setSaid({ choice, text: `Export failed: ${hostErrorText(error)}` });
    }
  };
  return (
    <span class="export-action">
      <span class="export-message" role="status">
        {text}
      </span>
      <button type="button" class="export-button" onClick={exportRows}>
        Export CSV
      </button>
    </span>
  );
}

// The imported panel's roster: the host finds the patients, in name order.
function ImportedRoster({
  patients,
  q,
  setQ,
  answer,
  onMore,
  onOpen,
}: {
  patients: number; // on the panel
  q: string;
  setQ: (q: string) => void;
  answer: { total: number; patients: ImportedPatient[] } | null;
  onMore: () => void;
  onOpen: (patientId: string) => void;
}) {
  const lines = useMemo(
    () =>
      (answer?.patients ?? []).map((p) => ({
        patientId: p.patientId,
        name: p.name,
        mrn: p.mrn,
        age: p.age === null ? "—" : `${p.age}${p.sex}`,
        dept: p.dept,
        pcp: p.pcp,
      })),
    [answer],
  );
  if (!answer) return <p class="count-line">Reading the panel…</p>;
  return (
    <RosterTable
      countLine={rosterCountLine(
        `${formatCount(patients)} ${patients === 1 ? "patient" : "patients"} in the imported panel`,
        q.trim() !== "" ? answer.total : null,
      )}
      q={q}
      setQ={setQ}
      lines={lines}
      matching={answer.total}
      moreLines={rosterMore}
      onMore={onMore}
      onOpen={onOpen}
    />
  );
}
