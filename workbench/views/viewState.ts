import { queueExtraColumns, queueSortKeys } from "./queueColumns";
import { statusOptions, stepChoiceOptions } from "./status";
import type { View } from "./Sidebar";

// What the workbench remembers across reloads and restarts: the open view,
// the seed, the queue's choices and the roster's search text. A fresh profile starts from the defaults.
export interface ViewState {
  view: View;
  seed: number;
  q: string;
  status: string;
  site: string;
  rosterQ: string;
  sort: string; // "" for the queue's order, a column key, or "-" and a key
  columns: string[]; // the queue's columns beyond its five
}

export const defaultViewState: ViewState = {
  view: "worklist",
  seed: 0,
  q: "",
  status: "actionable",
  site: "all",
  rosterQ: "",
  sort: "",
  columns: [],
};

const storageKey = "tavrin.workbench.viewState";

// Longest search text kept; a longer one is not restored.
const longestSearch = 1000;

// The remembered state, each value checked; anything unreadable, missing or
// out of range falls back to its default. `sanitizeSeed` is the seed field's
// own reading, so a remembered seed is one the field could have produced.
export function loadViewState(sanitizeSeed: (text: string) => number): ViewState {
  let stored: Record<string, unknown> = {};
  try {
    const text = window.localStorage?.getItem(storageKey);
    const parsed: unknown = text ? JSON.parse(text) : null;
    if (parsed && typeof parsed === "object") stored = parsed as Record<string, unknown>;
  } catch {
    // No storage (a sandboxed page) or unreadable text: the defaults.
  }
  const state = { ...defaultViewState };
  if (stored.view === "worklist" || stored.view === "roster") state.view = stored.view;
  if (typeof stored.seed === "number" && Number.isInteger(stored.seed)) {
    const seed = sanitizeSeed(String(stored.seed));
    if (seed === stored.seed) state.seed = seed;
  }
  if (typeof stored.q === "string" && stored.q.length <= longestSearch) state.q = stored.q;
  if (typeof stored.rosterQ === "string" && stored.rosterQ.length <= longestSearch) state.rosterQ = stored.rosterQ;
  const choices = [...statusOptions, ...stepChoiceOptions];
  if (typeof stored.status === "string" && choices.some((option) => option.value === stored.status)) {
    state.status = stored.status;
  }
  // Site codes are upper-case letters; the site select drops a code the panel lacks.
  if (typeof stored.site === "string" && (stored.site === "all" || /^[A-Z]{1,20}$/.test(stored.site))) {
    state.site = stored.site;
  }
  if (typeof stored.sort === "string" && queueSortKeys.includes(stored.sort.replace(/^-/, "")))
    state.sort = stored.sort;
  if (Array.isArray(stored.columns)) {
    const kept = stored.columns.filter((key) => typeof key === "string");
    state.columns = queueExtraColumns.map((column) => column.key).filter((key) => kept.includes(key));
  }
  return state;
}

// Which panel shows: "synthetic", or an imported panel's id (16 hex digits).
// Kept apart from the view state, and nothing of a patient with it.
const panelKey = "tavrin.workbench.panel";

export function loadPanelChoice(): string {
  try {
    const stored = window.localStorage?.getItem(panelKey);
    if (stored && /^[0-9a-f]{16}$/.test(stored)) return stored;
  } catch {
    // No storage: the synthetic panel.
  }
  return "synthetic";
}

export function savePanelChoice(choice: string) {
  try {
    if (choice === "synthetic") window.localStorage?.removeItem(panelKey);
    else window.localStorage?.setItem(panelKey, choice);
  } catch {
    // Not remembered.
  }
}

export function saveViewState(state: ViewState) {
  try {
    window.localStorage?.setItem(storageKey, JSON.stringify(state));
  } catch {
    // Storage full or refused: the state is simply not remembered.
  }
}
