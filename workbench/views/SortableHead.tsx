// The header row of a table whose columns sort. Each header is a button: a
// click, Enter or Space sorts by it, again reverses it. The sorted column
// says which way with aria-sort and an arrow; the others say nothing, and the
// table's own order (no column sorted) draws every header as plain text. The
// row is one Tab stop (the sorted header, else the first); arrows, Home and
// End move along it.

export interface SortableColumn {
  key: string; // the engine's sort key
  label: string;
}

// "" is the table's own order; "key" ascending; "-key" descending.
export const sortKeyOf = (sort: string) => (sort.startsWith("-") ? sort.slice(1) : sort);
export const isDescending = (sort: string) => sort.startsWith("-");

// The sort after a header is chosen: ascending first, then the reverse of the current one.
export const nextSort = (sort: string, key: string) => (sort === key ? `-${key}` : key);

export function SortableHead({
  columns,
  sort,
  onSort,
}: {
  columns: readonly SortableColumn[];
  sort: string;
  onSort: (sort: string) => void;
}) {
  const sortedKey = sortKeyOf(sort);
  const stop = Math.max(
    0,
    columns.findIndex((column) => column.key === sortedKey),
  );
  const onKeyDown = (event: KeyboardEvent) => {
    const buttons = [...(event.currentTarget as HTMLElement).querySelectorAll<HTMLButtonElement>(".sort-button")];
    const at = buttons.indexOf(event.target as HTMLButtonElement);
    const moves: Record<string, number> = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: buttons.length - 1 };
    if (at < 0 || !(event.key in moves)) return;
    event.preventDefault();
    const next = buttons[Math.max(0, Math.min(moves[event.key], buttons.length - 1))];
    for (const button of buttons) button.tabIndex = button === next ? 0 : -1;
    next.focus();
  };
  return (
    <thead role="rowgroup" onKeyDown={onKeyDown}>
      <tr role="row">
        {columns.map(({ key, label }, index) => {
          const sorted = key === sortedKey;
          const direction = isDescending(sort) ? "descending" : "ascending";
          return (
            <th key={key} scope="col" role="columnheader" aria-sort={sorted ? direction : undefined}>
              <button
                type="button"
                class="sort-button"
                tabIndex={index === stop ? 0 : -1}
                onClick={() => onSort(nextSort(sort, key))}
              >
                {label}
                {sorted && (
                  <span class="sort-arrow" aria-hidden="true">
                    {direction === "ascending" ? "▲" : "▼"}
                  </span>
                )}
              </button>
            </th>
          );
        })}
      </tr>
    </thead>
  );
}
