import { useMemo } from "preact/hooks";
import { engine, type PanelHandle } from "./engine";
import { formatCount } from "./format";
import { RosterTable, rosterCountLine } from "./RosterTable";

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
  // The engine's ages are numbers; a line shows them as text.
  const entries = useMemo(
    () =>
      engine()
        .roster(panel)
        .map((entry) => ({ ...entry, age: String(entry.age) }))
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
  const shown = useMemo(() => matching.slice(0, limit), [matching, limit]);
  return (
    <RosterTable
      countLine={rosterCountLine(
        `${formatCount(entries.length)} patients on the local panel`,
        matching !== entries ? matching.length : null,
      )}
      q={q}
      setQ={setQ}
      lines={shown}
      matching={matching.length}
      moreLines={rosterMoreLines}
      onMore={onMore}
      onOpen={onOpen}
      startAt={startAt}
    />
  );
}
