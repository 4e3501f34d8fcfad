import type { StatusCount } from "./shownRow";
import { BrandBlock } from "./BrandBlock";
import { NavButton } from "./NavButton";

export type View = "worklist" | "roster" | "measures";

export interface SidebarProps {
  view: View;
  onViewChange: (view: View) => void;
  stats: StatusCount[];
  onImport?: () => void; // opens the import of a clinic's own panel (the desktop window only)
  measures?: boolean; // an imported panel: its measures are a view too
  onManage?: (mode: "rename" | "remove") => void; // an imported panel can be renamed or removed
}

// The badge never shows more than one digit: nine or more overdue rows read "9".
const badgeCap = 9;

export function Sidebar({ view, onViewChange, stats, onImport, measures, onManage }: SidebarProps) {
  const overdue = stats.find((entry) => entry.status === "overdue")?.count ?? 0;
  const badge = overdue > 0 ? String(Math.min(badgeCap, overdue)) : undefined;
  return (
    <aside class="sidebar" aria-label="Workbench">
      <BrandBlock />
      <nav class="nav" aria-label="Views">
        <NavButton
          active={view === "worklist"}
          onClick={() => onViewChange("worklist")}
          label="Work queue"
          badge={badge}
          badgeLabel={`${badge} ${overdue > badgeCap ? "or more overdue rows" : overdue === 1 ? "overdue row" : "overdue rows"}`}
        />
        <NavButton active={view === "roster"} onClick={() => onViewChange("roster")} label="Panel roster" />
        {measures && (
          <NavButton active={view === "measures"} onClick={() => onViewChange("measures")} label="Measures" />
        )}
      </nav>
      {onImport && (
        <button type="button" class="import-entry" onClick={onImport}>
          Import panel…
        </button>
      )}
      {onManage && (
        <>
          <button type="button" class="import-entry" onClick={() => onManage("rename")}>
            Rename panel…
          </button>
          <button type="button" class="import-entry" onClick={() => onManage("remove")}>
            Remove panel…
          </button>
        </>
      )}
      <div class="connector">
        <div class="connector-title">Connector</div>
        <div class="connector-mode">Local panel · offline rules</div>
        <div class="connector-sync">EHR sync when configured</div>
      </div>
    </aside>
  );
}
