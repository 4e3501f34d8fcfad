import { useEffect, useMemo, useState } from "preact/hooks";
import { engine } from "./engine";
import { PanelRoster } from "./PanelRoster";
import { QueueFilterBar } from "./QueueFilterBar";
import { QueueHeading } from "./QueueHeading";
import { QueueTable, queueTableCap } from "./QueueTable";
import type { View } from "./Sidebar";
import { statusLabel } from "./status";
import { WorkbenchFrame } from "./WorkbenchFrame";

// Patients in every synthetic panel.
const panelSize = 1000;

// Holds all user-interface state; every derived value is computed again only
// when one of its inputs changes.
export function WorkbenchRoot() {
  const [view, setView] = useState<View>("worklist");
  const [seed, setSeed] = useState(0);
  const [q, setQ] = useState("");
  const [status, setStatus] = useState("actionable");
  const [site, setSite] = useState("all");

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
  const shownRows = useMemo(() => {
    performance.mark("shown-rows-start");
    const selected = engine().shownRows(panel, q, status, site, queueTableCap);
    performance.measure("shown-rows", "shown-rows-start");
    return selected;
  }, [panel, q, status, site]);

  return (
    <WorkbenchFrame view={view} onViewChange={setView} stats={statusCounts} onSeedChange={setSeed}>
      {view === "worklist" ? (
        <>
          <QueueHeading panelSize={panelSize} rowCount={shownRows.total} />
          <QueueFilterBar
            q={q}
            setQ={setQ}
            status={status}
            setStatus={setStatus}
            site={site}
            setSite={setSite}
            siteOptions={siteOptions}
          />
          <QueueTable rows={shownRows.rows} total={shownRows.total} statusLabel={statusLabel} />
        </>
      ) : (
        <PanelRoster panel={panel} />
      )}
    </WorkbenchFrame>
  );
}
