import { statusOptions } from "./status";

export interface QueueFilterBarProps {
  q: string;
  setQ: (q: string) => void;
  status: string;
  setStatus: (status: string) => void;
  site: string;
  setSite: (site: string) => void;
  siteOptions: string[];
}

// Search text, status and cancer site; the search text is kept as typed.
export function QueueFilterBar({ q, setQ, status, setStatus, site, setSite, siteOptions }: QueueFilterBarProps) {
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
      <select
        class="filter-control"
        aria-label="Status"
        value={status}
        onChange={(event) => setStatus(event.currentTarget.value)}
      >
        {statusOptions.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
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
