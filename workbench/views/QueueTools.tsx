import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import type { ChoiceCount, SiteCount, StatusCount } from "./shownRow";
import { formatCount } from "./format";
import { queueExtraColumns, type ExtraColumn } from "./queueColumns";
import { countLabel } from "./status";

// The work queue's tools reached from its footer line: a button that opens
// or closes its panel, drawn below the table. Escape in a panel closes it and
// puts the focus back on its button.

export type QueueTool = "columns" | "counts";

const panelId = (tool: QueueTool) => `queue-tool-${tool}`;

export function ToolButton({
  tool,
  label,
  open,
  onToggle,
}: {
  tool: QueueTool;
  label: string;
  open: boolean;
  onToggle: (tool: QueueTool) => void;
}) {
  return (
    <button
      type="button"
      class="export-button"
      data-tool={tool}
      aria-expanded={open ? "true" : "false"}
      aria-controls={open ? panelId(tool) : undefined}
      onClick={() => onToggle(tool)}
    >
      {label}
    </button>
  );
}

function ToolPanel({
  tool,
  title,
  onClose,
  children,
}: {
  tool: QueueTool;
  title: string;
  onClose: () => void;
  children: ComponentChildren;
}) {
  const panel = useRef<HTMLElement>(null);
  // Opened below the table: it is brought into view.
  useLayoutEffect(() => panel.current?.scrollIntoView?.({ block: "nearest" }), []);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    onClose();
    document.querySelector<HTMLElement>(`button[data-tool="${tool}"]`)?.focus();
  };
  return (
    <section ref={panel} id={panelId(tool)} class="card queue-tool" aria-label={title} onKeyDown={onKeyDown}>
      <h2 class="queue-tool-title">{title}</h2>
      {children}
    </section>
  );
}

// Which columns the queue shows beyond its own five.
export function ColumnsPanel({
  columns,
  chosen,
  onChange,
  onClose,
}: {
  columns: readonly ExtraColumn[];
  chosen: readonly string[];
  onChange: (chosen: string[]) => void;
  onClose: () => void;
}) {
  const toggle = (key: string, on: boolean) =>
    onChange(columns.map((c) => c.key).filter((k) => (k === key ? on : chosen.includes(k))));
  return (
    <ToolPanel tool="columns" title="Columns" onClose={onClose}>
      <div class="column-choices">
        {columns.map((column) => (
          <label key={column.key} class="column-choice">
            <input
              type="checkbox"
              checked={chosen.includes(column.key)}
              onChange={(event) => toggle(column.key, event.currentTarget.checked)}
            />
            {column.label}
          </label>
        ))}
      </div>
      <button type="button" class="export-button" disabled={chosen.length === 0} onClick={() => onChange([])}>
        Default columns
      </button>
    </ToolPanel>
  );
}

// How many rows each status, each outreach choice and each site holds.
export function CountsPanel({
  statusCounts,
  choiceCounts,
  siteCounts,
  label,
  onClose,
}: {
  statusCounts: readonly StatusCount[];
  choiceCounts: readonly ChoiceCount[];
  siteCounts: readonly SiteCount[];
  label: (choice: string) => string;
  onClose: () => void;
}) {
  return (
    <ToolPanel tool="counts" title="Counts" onClose={onClose}>
      <div class="count-tables">
        <table class="count-table" aria-label="Rows by status">
          <thead>
            <tr>
              <th scope="col">Status</th>
              <th scope="col">Rows</th>
            </tr>
          </thead>
          <tbody>
            {[...choiceCounts.map((c) => ({ status: c.choice, count: c.count })), ...statusCounts].map((c) => (
              <tr key={c.status}>
                <th scope="row">{label(c.status)}</th>
                <td>{formatCount(c.count)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <table class="count-table" aria-label="Rows by cancer site">
          <thead>
            <tr>
              <th scope="col">Site</th>
              <th scope="col">Rows</th>
              <th scope="col">Actionable</th>
            </tr>
          </thead>
          <tbody>
            {siteCounts.map((c) => (
              <tr key={c.siteCode}>
                <th scope="row">{`${c.siteLabel} (${c.siteCode})`}</th>
                <td>{formatCount(c.rows)}</td>
                <td>{formatCount(c.actionable)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </ToolPanel>
  );
}

// The queue's counts, when its Counts panel is open.
export interface QueueCounts {
  statusCounts: readonly StatusCount[];
  choiceCounts: readonly ChoiceCount[];
  siteCounts: readonly SiteCount[];
}

// The queue's footer tools: Columns, Counts, the mailing export's button and
// the queue's own export in the footer line, and their panels below the
// table. The same for a synthetic and an imported panel.
export function queueFooterTools({
  tool,
  setTool,
  columnKeys,
  setColumnKeys,
  counts,
  mailing,
  exportAction,
}: {
  tool: QueueTool | null;
  setTool: (update: (open: QueueTool | null) => QueueTool | null) => void;
  columnKeys: readonly string[];
  setColumnKeys: (keys: string[]) => void;
  counts: QueueCounts | null; // asked for only while the panel is open
  mailing: { button: ComponentChildren; panel: ComponentChildren };
  exportAction: ComponentChildren;
}): { actions: ComponentChildren; below: ComponentChildren } {
  const toggle = (next: QueueTool) => setTool((open) => (open === next ? null : next));
  return {
    actions: (
      <span class="export-action">
        <ToolButton tool="columns" label="Columns" open={tool === "columns"} onToggle={toggle} />
        <ToolButton tool="counts" label="Counts" open={tool === "counts"} onToggle={toggle} />
        {mailing.button}
        {exportAction}
      </span>
    ),
    below: (
      <>
        {mailing.panel}
        {tool === "columns" && (
          <ColumnsPanel
            columns={queueExtraColumns}
            chosen={columnKeys}
            onChange={setColumnKeys}
            onClose={() => setTool(() => null)}
          />
        )}
        {tool === "counts" && counts && (
          <CountsPanel {...counts} label={countLabel} onClose={() => setTool(() => null)} />
        )}
      </>
    ),
  };
}
