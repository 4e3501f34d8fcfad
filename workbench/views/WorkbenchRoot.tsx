import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { engine } from "./engine";
import { PanelRoster, rosterFirstLines, rosterMoreLines } from "./PanelRoster";
import { PatientView } from "./PatientView";
import { QueueExport } from "./QueueExport";
import { QueueFilterBar } from "./QueueFilterBar";
import { QueueHeading } from "./QueueHeading";
import { QueueTable, queueMoreRows, queueTableCap } from "./QueueTable";
import { RowDetailsPanel } from "./RowDetailsPanel";
import type { View } from "./Sidebar";
import { statusLabel } from "./status";
import { outreachForPanel, outreachInHost, type OutreachEvent } from "./outreach";
import { loadViewState, saveViewState } from "./viewState";
import { WorkbenchFrame } from "./WorkbenchFrame";

// Patients in every synthetic panel.
const panelSize = 1000;

const isTextField = (element: Element | null) =>
  element instanceof HTMLInputElement ||
  element instanceof HTMLTextAreaElement ||
  element instanceof HTMLSelectElement ||
  (element instanceof HTMLElement && element.isContentEditable);

// Holds all user-interface state; every derived value is computed again only
// when one of its inputs changes.
export function WorkbenchRoot() {
  const [initial] = useState(() => loadViewState((text) => engine().sanitizeSeed(text)));
  const [view, setView] = useState<View>(initial.view);
  const [seed, setSeedState] = useState(initial.seed);
  const [q, setQState] = useState(initial.q);
  const [status, setStatusState] = useState(initial.status);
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
  const shownRows = useMemo(() => {
    performance.mark("shown-rows-start");
    const selected = engine().shownRows(panel, q, status, shownSite, queueLimit);
    performance.measure("shown-rows", "shown-rows-start");
    return selected;
  }, [panel, q, status, shownSite, queueLimit]);
  const patientShown = useMemo(() => {
    if (patient === null) return null;
    performance.mark("patient-start");
    const found = engine().patient(panel, patient.id);
    performance.measure("patient", "patient-start");
    return found;
  }, [panel, patient]);

  useEffect(
    () => saveViewState({ view, seed, q, status, site: shownSite, rosterQ }),
    [view, seed, q, status, shownSite, rosterQ],
  );

  // Each view keeps its own scroll position; a new seed or queue choice puts
  // the queue back at its top. The offset is set before the update draws, so
  // that the rows drawn first are the ones in view.
  const main = useRef<HTMLElement>(null);
  const scrolls = useRef<Record<View, number>>({ worklist: 0, roster: 0 });
  const queueToTop = () => {
    scrolls.current.worklist = 0;
    if (view === "worklist" && main.current) main.current.scrollTop = 0;
  };

  // Each row's latest outreach event standing, from the desktop host's log;
  // none in a plain browser.
  const [latestOutreach, setLatestOutreach] = useState<ReadonlyMap<string, OutreachEvent>>(new Map());
  const shownSeed = useRef(seed);
  shownSeed.current = seed;
  useEffect(() => {
    setLatestOutreach(new Map());
    if (!outreachInHost()) return;
    let current = true;
    outreachForPanel(seed).then(
      (answer) => current && setLatestOutreach(answer.latest),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [seed]);
  // An answer for a seed no longer shown changes nothing.
  const outreachChanged = (eventSeed: number, rowId: string, latest: OutreachEvent | undefined) => {
    if (eventSeed !== shownSeed.current) return;
    setLatestOutreach((shown) => {
      const next = new Map(shown);
      if (latest) next.set(rowId, latest);
      else next.delete(rowId);
      return next;
    });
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

  // An outreach note typed and not recorded belongs to its row: every way of
  // leaving the row (another row, closing, a choice or seed that drops it,
  // the roster) goes through `leaveRow`, which asks first while there is
  // one. The form tells as it is typed in, before the page draws again.
  const draftUnsaved = useRef(false);
  const [leaving, setLeaving] = useState<(() => void) | null>(null);
  const leaveRow = (action: () => void) => {
    if (selectedId !== null && draftUnsaved.current) {
      setLeaving(() => action);
    } else {
      setLeaving(null);
      action();
    }
  };
  const keepDraft = () => setLeaving(null);
  const discardDraft = () => {
    draftUnsaved.current = false;
    setLeaving(null);
    leaving?.();
  };
  // The form is drawn anew for each row and tells it is empty when it goes.
  const draftChanged = (unsaved: boolean) => {
    draftUnsaved.current = unsaved;
  };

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
      if (selectedId !== null && draftUnsaved.current && !keeps(value)) leaveRow(apply);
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
    if (event.key === "Escape" && leaving !== null) {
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
                seed,
                onLatestChange: outreachChanged,
                onDraftChange: draftChanged,
                asking: leaving !== null,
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
    >
      {patientShown ? (
        <PatientView
          patient={patientShown}
          backLabel={view === "worklist" ? "Back to work queue" : "Back to panel roster"}
          onClose={closePatient}
          onOpen={openDetails}
          selectedId={selectedShown ? selectedId : null}
          statusLabel={statusLabel}
          latestOutreach={latestOutreach}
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
            actions={<QueueExport panel={panel} q={q} status={status} site={shownSite} total={shownRows.total} />}
            latestOutreach={latestOutreach}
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
