import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { engine, type OutreachStep } from "./engine";
import { seedMailingSource, useMailingExport } from "./MailingExport";
import { chosenExtraColumns } from "./queueColumns";
import { queueFooterTools, type QueueTool } from "./QueueTools";
import type { ComponentChildren } from "preact";
import { ImportDialog } from "./ImportDialog";
import { ImportedWorkbench } from "./ImportedWorkbench";
import { PanelManageDialog } from "./PanelManageDialog";
import { PageNotice } from "./PageNotice";
import { useUnsavedNote } from "./unsavedNote";
import { PanelChoice, syntheticChoice } from "./PanelChoice";
import { listPanels, panelsInHost, type PanelEntry } from "./panels";
import { PanelRoster, rosterFirstLines, rosterMoreLines } from "./PanelRoster";
import { PatientView } from "./PatientView";
import { QueueExport } from "./QueueExport";
import { QueueFilterBar } from "./QueueFilterBar";
import { QueueHeading } from "./QueueHeading";
import { QueueTable, queueMoreRows, queueTableCap } from "./QueueTable";
import { RowDetailsPanel } from "./RowDetailsPanel";
import type { View } from "./Sidebar";
import { statusLabel, statusOptions, windowStatusChoices } from "./status";
import { localDay } from "./format";
import { hostToday, outreachForPanel, outreachInHost, type OutreachEvent, type OutreachLogKey } from "./outreach";
import { loadPanelChoice, loadViewState, savePanelChoice, saveViewState, type ViewState } from "./viewState";
import { WorkbenchFrame } from "./WorkbenchFrame";

// Patients in every synthetic panel.
const panelSize = 1000;

// The status select: in the desktop window also the choices that read the outreach log.
const statusChoices = outreachInHost() ? windowStatusChoices : statusOptions;
const isStatusChoice = (value: string) => statusChoices.some((option) => option.value === value);

const isTextField = (element: Element | null) =>
  element instanceof HTMLInputElement ||
  element instanceof HTMLTextAreaElement ||
  element instanceof HTMLSelectElement ||
  (element instanceof HTMLElement && element.isContentEditable);

// The panel shown: the synthetic one of a seed, or, in the desktop window, a
// clinic's panel imported into the host. The choice appears in the banner
// once a panel is imported.
export function WorkbenchRoot() {
  const [panels, setPanels] = useState<PanelEntry[]>([]);
  const [chosen, setChosen] = useState(() => (panelsInHost() ? loadPanelChoice() : syntheticChoice));
  const [importOpen, setImportOpen] = useState(false);
  const [managing, setManaging] = useState<"rename" | "remove" | null>(null);
  const [importedView, setImportedView] = useState<View>("worklist");
  const [seedShown, setSeedShown] = useState(0);
  const refresh = () =>
    listPanels().then(
      (list) => setPanels(list),
      () => {},
    );
  useEffect(() => {
    if (panelsInHost()) refresh();
  }, []);
  const imported = panels.find((p) => p.id === chosen && p.name !== null);
  const choose = (choice: string) => {
    setChosen(choice);
    savePanelChoice(choice);
    setImportedView("worklist");
  };
  const panelChoice = (seed: number) =>
    panels.length > 0 ? (
      <PanelChoice panels={panels} chosen={imported ? chosen : syntheticChoice} seed={seed} onChoose={choose} />
    ) : null;
  const importDialog = importOpen && (
    <ImportDialog
      onClose={() => setImportOpen(false)}
      onImported={() => {
        refresh();
      }}
      onShow={(id) => refresh().then(() => choose(id))}
    />
  );
  const onImport = panelsInHost() ? () => setImportOpen(true) : undefined;
  if (imported) {
    return (
      <>
        <ImportedWorkbench
          key={imported.id}
          panel={imported}
          view={importedView}
          onViewChange={setImportedView}
          panelChoice={panelChoice(seedShown)}
          onImport={() => setImportOpen(true)}
          onManage={setManaging}
        />
        {importDialog}
        <PageNotice />
        {managing && (
          <PanelManageDialog
            panel={imported}
            mode={managing}
            onClose={() => setManaging(null)}
            onChanged={(removed) => {
              setManaging(null);
              if (removed) choose(syntheticChoice);
              refresh();
            }}
          />
        )}
      </>
    );
  }
  return (
    <>
      <SyntheticWorkbench panelChoice={panelChoice} onImport={onImport} onSeed={setSeedShown} />
      {importDialog}
      <PageNotice />
    </>
  );
}

// Holds all user-interface state of the synthetic panel; every derived value
// is computed again only when one of its inputs changes.
function SyntheticWorkbench({
  panelChoice,
  onImport,
  onSeed,
}: {
  panelChoice: (seed: number) => ComponentChildren;
  onImport?: () => void;
  onSeed: (seed: number) => void;
}) {
  const [initial] = useState(() => loadViewState((text) => engine().sanitizeSeed(text)));
  const [view, setView] = useState<View>(initial.view);
  const [seed, setSeedState] = useState(initial.seed);
  const [q, setQState] = useState(initial.q);
  const [status, setStatusState] = useState(isStatusChoice(initial.status) ? initial.status : "actionable");
  const [sort, setSortState] = useState(initial.sort);
  const [columnKeys, setColumnKeys] = useState(initial.columns);
  const extraColumns = useMemo(() => chosenExtraColumns(columnKeys), [columnKeys]);
  const [tool, setTool] = useState<QueueTool | null>(null);
  useEffect(() => onSeed(seed), [seed]);
  const [site, setSiteState] = useState(initial.site);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [queueLimit, setQueueLimit] = useState(queueTableCap);
  const [rosterQ, setRosterQState] = useState(initial.rosterQ);
  const [rosterLimit, setRosterLimit] = useState(rosterFirstLines);
  // The open patient (by a patient or row id) and the element that opened it,
  // which takes the focus back when the patient closes.
  const [patient, setPatient] = useState<{ id: string; opener: string } | null>(null);

  // Timing marks let the page benchmark tell engine work from drawing.
  const panel = useMemo(() => {
    performance.mark("panel-start");
    const opened = engine().openPanel(seed);
    performance.measure("panel", "panel-start");
    return opened;
  }, [seed]);
  // Lets go of a panel once a new seed's panel has replaced it.
  useEffect(() => () => engine().closePanel(panel), [panel]);
  const statusCounts = useMemo(() => engine().statusCounts(panel), [panel]);
  const siteOptions = useMemo(() => engine().siteOptions(panel), [panel]);
  // A remembered site that the panel lacks reads as all sites.
  const shownSite = site === "all" || siteOptions.includes(site) ? site : "all";

  // Kept after each change is drawn (off the way from input to paint); a
  // change drawn but not yet kept when the page goes away (a reload or a
  // close right after it) is kept then.
  const unsavedViewState = useRef<ViewState | null>(null);
  useLayoutEffect(() => {
    unsavedViewState.current = { view, seed, q, status, site: shownSite, rosterQ, sort, columns: columnKeys };
  }, [view, seed, q, status, shownSite, rosterQ, sort, columnKeys]);
  const keepViewState = () => {
    if (unsavedViewState.current) saveViewState(unsavedViewState.current);
    unsavedViewState.current = null;
  };
  useEffect(keepViewState, [view, seed, q, status, shownSite, rosterQ, sort, columnKeys]);
  useEffect(() => {
    window.addEventListener("pagehide", keepViewState);
    return () => window.removeEventListener("pagehide", keepViewState);
  }, []);

  // Each view keeps its own scroll position; a new seed or queue choice puts
  // the queue back at its top. The offset is set before the update draws, so
  // that the rows drawn first are the ones in view.
  const main = useRef<HTMLElement>(null);
  const scrolls = useRef<Record<View, number>>({ worklist: 0, roster: 0, measures: 0 });
  const queueToTop = () => {
    scrolls.current.worklist = 0;
    if (view === "worklist" && main.current) main.current.scrollTop = 0;
  };

  // Each row's latest outreach event standing and its latest one that is not
  // a note, from the desktop host's log, with the host's day; none in a plain
  // browser. The engine reads them for the choices and columns of steps.
  const [outreach, setOutreach] = useState<{
    seed: number;
    today: string;
    latest: ReadonlyMap<string, OutreachEvent>;
    current: readonly OutreachEvent[];
    available: boolean;
  } | null>(null);
  const shownSeed = useRef(seed);
  shownSeed.current = seed;
  const loadOutreach = (forSeed: number) => {
    if (!outreachInHost()) return;
    Promise.all([hostToday(), outreachForPanel(forSeed)]).then(
      ([today, answer]) =>
        forSeed === shownSeed.current &&
        setOutreach({
          seed: forSeed,
          today,
          latest: answer.latest,
          current: answer.current,
          available: answer.log.available,
        }),
      () => {},
    );
  };
  useEffect(() => loadOutreach(seed), [seed]);
  // Steps are handed to the engine for the panel held; the number changes with each hand-over.
  const stepsGiven = useMemo(() => {
    if (outreach?.seed !== panel.seed) return 0;
    const step = (e: OutreachEvent): OutreachStep => ({
      rowId: e.rowId,
      kind: e.kind,
      date: e.date,
      eventId: e.id,
      recordedOn: localDay(e.recordedAt),
    });
    engine().setOutreach(panel, outreach.today, [
      ...[...outreach.latest.values()].map(step),
      ...outreach.current.map(step),
    ]);
    return performance.now();
  }, [panel, outreach]);
  const shownRows = useMemo(() => {
    performance.mark("shown-rows-start");
    const selected = engine().shownRows(panel, q, status, shownSite, sort, queueLimit);
    performance.measure("shown-rows", "shown-rows-start");
    return selected;
  }, [panel, q, status, shownSite, sort, queueLimit, stepsGiven]);
  const patientShown = useMemo(() => {
    if (patient === null) return null;
    performance.mark("patient-start");
    const found = engine().patient(panel, patient.id);
    performance.measure("patient", "patient-start");
    return found;
  }, [panel, patient, stepsGiven]);
  // A step recorded or voided for a row: the log is read again.
  const outreachChanged = (log: OutreachLogKey) => {
    if (log === shownSeed.current) loadOutreach(log);
  };

  // The details panel shows a row of the table; it closes when its row is no
  // longer shown.
  const rowsInMain = patientShown ? patientShown.rows : shownRows.rows;
  const selectedShown = selectedId !== null && rowsInMain.some((row) => row.id === selectedId);
  useEffect(() => {
    if (selectedId !== null && !selectedShown) setSelectedId(null);
  }, [selectedId, selectedShown]);
  const details = useMemo(
    () => (selectedShown && selectedId !== null ? engine().rowDetails(panel, selectedId) : null),
    [panel, selectedId, selectedShown],
  );

  // Every way of leaving the row (another row, closing, a choice or seed that
  // drops it, the roster) asks first about an unsaved note.
  const { leaveRow, asking, unsaved, keepDraft, discardDraft, draftChanged } = useUnsavedNote(selectedId);

  const openDetails = (id: string) => {
    if (id === selectedId) return;
    leaveRow(() => {
      performance.mark("details-start");
      setSelectedId(id);
    });
  };
  const closeDetails = () =>
    leaveRow(() => {
      const id = selectedId;
      setSelectedId(null);
      if (id === null) return;
      const row = main.current?.querySelector<HTMLElement>(`tr[data-row-id="${CSS.escape(id)}"]`);
      row?.focus();
    });
  // The opened row stays in view of the main area (scrolled up or down only).
  useLayoutEffect(() => {
    if (selectedId === null || !main.current) return;
    const row = main.current.querySelector<HTMLElement>(`tr[data-row-id="${CSS.escape(selectedId)}"]`);
    if (!row) return;
    const top = main.current.getBoundingClientRect().top + main.current.clientTop;
    const bottom = top + main.current.clientHeight;
    const box = row.getBoundingClientRect();
    if (box.top < top) main.current.scrollTop -= top - box.top;
    else if (box.bottom > bottom) main.current.scrollTop += Math.min(box.bottom - bottom, box.top - top);
  }, [selectedId]);

  // A new seed or queue choice puts the queue at its top. A seed is a panel
  // of its own, so a new one closes the details; a choice closes them when
  // it drops their row.
  const keepsRow = (nextQ: string, nextStatus: string, nextSite: string) =>
    engine()
      .shownRows(
        panel,
        nextQ,
        nextStatus,
        nextSite === "all" || siteOptions.includes(nextSite) ? nextSite : "all",
        sort,
        queueTableCap,
      )
      .rows.some((row) => row.id === selectedId);
  const changing =
    <T,>(current: T, set: (value: T) => void, keeps: (value: T) => boolean) =>
    (value: T) => {
      if (value === current) return;
      const apply = () => {
        queueToTop();
        setQueueLimit(queueTableCap);
        set(value);
      };
      if (unsaved() && !keeps(value)) leaveRow(apply);
      else apply();
    };
  const setSeed = changing(
    seed,
    (next: number) => {
      setSelectedId(null);
      setPatient(null);
      setRosterLimit(rosterFirstLines);
      setSeedState(next);
    },
    () => selectedId === null,
  );
  const setQ = changing(q, setQState, (next) => keepsRow(next, status, shownSite));
  const setStatus = changing(status, setStatusState, (next) => keepsRow(q, next, shownSite));
  const setSite = changing(shownSite, setSiteState, (next) => keepsRow(q, status, next));
  // A new order keeps the choice's rows, so the open details stay.
  const setSort = (next: string) => {
    queueToTop();
    setQueueLimit(queueTableCap);
    performance.mark("sort-start");
    setSortState(next);
  };
  const mailing = useMailingExport(
    seedMailingSource({
      panel,
      q,
      status,
      site: shownSite,
      sort,
      today: outreach?.today ?? null,
      canRecord: outreachInHost() && outreach?.available === true,
      onRecorded: () => loadOutreach(panel.seed),
    }),
  );
  const counts = useMemo(
    () =>
      tool === "counts"
        ? {
            choices: engine()
              .choiceCounts(panel)
              .filter((c) => outreachInHost() || c.choice === "actionable"),
            sites: engine().siteCounts(panel),
          }
        : null,
    [tool, panel, stepsGiven],
  );
  const footer = queueFooterTools({
    tool,
    setTool,
    columnKeys,
    setColumnKeys,
    counts: counts && { statusCounts, choiceCounts: counts.choices, siteCounts: counts.sites },
    mailing,
    exportAction: (
      <QueueExport panel={panel} q={q} status={status} site={shownSite} sort={sort} total={shownRows.total} />
    ),
  });
  const changeView = (next: View) => {
    if (next === view && patient === null) return;
    const apply = () => {
      if (patient !== null) {
        setPatient(null);
        setSelectedId(null);
      } else if (main.current) {
        scrolls.current[view] = main.current.scrollTop;
      }
      setView(next);
    };
    if (view === "worklist" || patient !== null) leaveRow(apply);
    else apply();
  };
  const setRosterQ = (next: string) => {
    setRosterQState(next);
    setRosterLimit(rosterFirstLines);
  };

  // The patient view takes the main area's place; closing it shows the view
  // as it was left, with the focus back on what opened the patient.
  const openPatient = (id: string, opener: string) =>
    leaveRow(() => {
      if (main.current) scrolls.current[view] = main.current.scrollTop;
      setSelectedId(null);
      setPatient({ id, opener });
    });
  // Only closing the patient itself (Escape, its button) moves the focus: a
  // seed typed or another view chosen keeps it where it is.
  const returnFocusTo = useRef<string | null>(null);
  const closePatient = () =>
    leaveRow(() => {
      returnFocusTo.current = patient?.opener ?? null;
      setSelectedId(null);
      setPatient(null);
    });
  useLayoutEffect(() => {
    if (!main.current) return;
    main.current.scrollTop = patient !== null ? 0 : scrolls.current[view];
    const opener = returnFocusTo.current;
    returnFocusTo.current = null;
    if (patient === null && opener !== null) main.current.querySelector<HTMLElement>(opener)?.focus();
  }, [patient]);
  useLayoutEffect(() => {
    if (main.current) main.current.scrollTop = scrolls.current[view];
  }, [view]);

  // Escape closes the details (asking first for an unsaved note; while asked,
  // it keeps the note), then the patient; "/" goes to the search field from
  // anywhere but a text field. The listener stays and calls the handler of the
  // latest drawing, so that a second key right after an update (Escape twice)
  // meets the state that update made.
  const onKeyNow = useRef<(event: KeyboardEvent) => void>(() => {});
  onKeyNow.current = (event: KeyboardEvent) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === "Escape" && asking) {
      event.preventDefault();
      keepDraft();
    } else if (event.key === "Escape" && selectedId !== null && (view === "worklist" || patient !== null)) {
      event.preventDefault();
      closeDetails();
    } else if (event.key === "Escape" && patient !== null) {
      event.preventDefault();
      closePatient();
    } else if (event.key === "/" && !isTextField(document.activeElement)) {
      const search = document.querySelector<HTMLInputElement>('input[type="search"]');
      if (!search) return;
      event.preventDefault();
      search.focus();
    }
  };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => onKeyNow.current(event);
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const detailsPanel =
    (view === "worklist" || patientShown) && details && selectedId !== null ? (
      <RowDetailsPanel
        rowId={selectedId}
        details={details}
        onClose={closeDetails}
        outreach={
          outreachInHost()
            ? {
                logKey: seed,
                onLatestChange: outreachChanged,
                onDraftChange: draftChanged,
                asking,
                onKeep: keepDraft,
                onDiscard: discardDraft,
              }
            : undefined
        }
      />
    ) : null;

  return (
    <WorkbenchFrame
      view={view}
      onViewChange={changeView}
      stats={statusCounts}
      seed={seed}
      onSeedChange={setSeed}
      mainRef={main}
      aside={detailsPanel}
      onImport={onImport}
      panelChoice={panelChoice(seed)}
    >
      {patientShown ? (
        <PatientView
          patient={patientShown}
          backLabel={view === "worklist" ? "Back to work queue" : "Back to panel roster"}
          onClose={closePatient}
          onOpen={openDetails}
          selectedId={selectedShown ? selectedId : null}
          statusLabel={statusLabel}
        />
      ) : view === "worklist" ? (
        <>
          <QueueHeading panelSize={panelSize} rowCount={shownRows.total} />
          <QueueFilterBar
            q={q}
            setQ={setQ}
            status={status}
            setStatus={setStatus}
            site={shownSite}
            setSite={setSite}
            siteOptions={siteOptions}
            statusChoices={statusChoices}
          />
          <QueueTable
            rows={shownRows.rows}
            total={shownRows.total}
            onMore={() => setQueueLimit((limit) => limit + queueMoreRows)}
            onOpenPatient={(rowId) => openPatient(rowId, `tr[data-row-id="${CSS.escape(rowId)}"]`)}
            statusLabel={statusLabel}
            selectedId={selectedShown ? selectedId : null}
            onOpen={openDetails}
            startAt={scrolls.current.worklist}
            sort={sort}
            onSort={setSort}
            extraColumns={extraColumns}
            actions={footer.actions}
            below={footer.below}
          />
        </>
      ) : (
        <PanelRoster
          panel={panel}
          q={rosterQ}
          setQ={setRosterQ}
          limit={rosterLimit}
          onMore={() => setRosterLimit((limit) => limit + rosterMoreLines)}
          onOpen={(patientId) => openPatient(patientId, `tr[data-patient-id="${CSS.escape(patientId)}"]`)}
          startAt={scrolls.current.roster}
        />
      )}
    </WorkbenchFrame>
  );
}
