import { statusOptions, type StatusOption } from "./status";

export interface QueueFilterBarProps {
  q: string;
  setQ: (q: string) => void;
  status: string;
  setStatus: (status: string) => void;
  site: string;
  setSite: (site: string) => void;
  siteOptions: string[];
  statusChoices: readonly StatusOption[];
}

// Search text, status and cancer site; the search text is kept as typed.
export function QueueFilterBar({
  q,
  setQ,
  status,
  setStatus,
  site,
  setSite,
  siteOptions,
  statusChoices,
}: QueueFilterBarProps) {
  const statusSelect = (
    <select
      class="filter-control"
      aria-label="Status"
      value={status}
      onChange={(event) => setStatus(event.currentTarget.value)}
    >
      {statusChoices.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
  return (
    <div class="filter-bar">
      <input
        type="search"
        class="filter-control search-field"
        placeholder="Search name or MRN…"
        aria-label="Search name or MRN"
        value={q}
        onInput={(event) => setQ(event.currentTarget.value)}
      />
      {statusChoices.length === statusOptions.length ? (
        statusSelect
      ) : (
        // The longer choices of the window must not widen the select that a
        // fresh profile sees: a hidden copy holding the queue's own choices
        // (and the one chosen) gives the width.
        <span class="select-sizer">
          {statusSelect}
          <select class="filter-control" aria-hidden="true" tabIndex={-1} disabled>
            {[...statusOptions, ...statusChoices.filter((o) => o.value === status && !statusOptions.includes(o))].map(
              (option) => (
                <option key={option.value}>{option.label}</option>
              ),
            )}
          </select>
        </span>
      )}
      <select
        class="filter-control"
        aria-label="Cancer site"
        value={site}
        onChange={(event) => setSite(event.currentTarget.value)}
      >
        <option value="all">All cancer sites</option>
        {siteOptions.map((code) => (
          <option key={code} value={code}>
            {code}
          </option>
        ))}
      </select>
    </div>
  );
}
