import { useLayoutEffect, useMemo, useRef } from "preact/hooks";
import { detailLabel, detailSections, detailValueText, type DetailSection } from "./detailLabels";
import type { RowDetail } from "./engine";
import { OutreachSection, type OutreachSectionProps } from "./OutreachSection";
import { statusChipColors, statusLabel } from "./status";

export interface RowDetailsPanelProps {
  rowId: string;
  details: RowDetail[];
  onClose: () => void;
  // The desktop host's outreach log for this row; absent in a plain browser.
  outreach?: Omit<OutreachSectionProps, "rowId" | "patientName">;
}

// Shown for a value the row holds as null.
const noValue = "—";

// Where a record's element is found by tests and tools: group:item:field.
const detailKey = (record: RowDetail) => `${record.group}:${record.item ?? ""}:${record.field}`;

// Everything the engine holds of one work-queue row, beside the table: a
// labelled side region that takes focus when it opens, at its top. The
// status and the outreach form come first, under the heading, so that they
// are seen without scrolling. The page's timing measure "details" runs from
// the click or key press to this panel's drawing.
export function RowDetailsPanel({ rowId, details, onClose, outreach }: RowDetailsPanelProps) {
  const panel = useRef<HTMLElement>(null);
  const heading = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => {
    if (performance.getEntriesByName("details-start", "mark").length) {
      performance.measure("details", "details-start");
      performance.clearMarks("details-start");
    }
    if (panel.current) panel.current.scrollTop = 0;
    heading.current?.focus();
  }, [rowId]);

  const value = (group: string, field: string) =>
    details.find((record) => record.group === group && record.field === field)?.value ?? "";
  const byGroup = useMemo(() => {
    const groups = new Map<string, RowDetail[]>();
    for (const record of details) groups.set(record.group, [...(groups.get(record.group) ?? []), record]);
    return groups;
  }, [details]);

  const sectionOf = (section: DetailSection) => {
    const records = section.groups.flatMap((group) => byGroup.get(group) ?? []);
    if (records.length === 0) return null;
    return (
      <section key={section.title} class="details-section" aria-label={section.title}>
        <h3 class="details-section-title">{section.title}</h3>
        {section.groups.map((group) => (
          <DetailGroup key={group} group={group} records={byGroup.get(group) ?? []} />
        ))}
      </section>
    );
  };
  const [first, ...rest] = detailSections;
  const patientName = value("patient", "patientName");

  return (
    <aside class="details-panel" aria-labelledby="details-title" ref={panel}>
      <div class="details-header">
        <h2 id="details-title" class="details-title" tabIndex={-1} ref={heading}>
          {`${patientName} · ${value("site", "siteLabel")}`}
        </h2>
        <button type="button" class="details-close" aria-label="Close details" onClick={onClose}>
          ×
        </button>
      </div>
      {sectionOf(first)}
      {outreach && (
        <OutreachSection key={`${outreach.logKey}:${rowId}`} {...outreach} rowId={rowId} patientName={patientName} />
      )}
      {rest.map(sectionOf)}
    </aside>
  );
}

function DetailGroup({ group, records }: { group: string; records: RowDetail[] }) {
  if (records.length === 0) return null;
  // Lists of plain texts: criteria met and warnings.
  if (group === "criteriaMet" || group === "drilldownWarnings") {
    return (
      <ul class="details-list" aria-label={detailLabel(group, records[0].field)}>
        {records.map((record) => (
          <li key={detailKey(record)} data-detail={detailKey(record)}>
            {record.value ?? noValue}
          </li>
        ))}
      </ul>
    );
  }
  // Calculator inputs read as "label: value".
  if (group === "drilldownInputs") {
    const items = itemsOf(records);
    return (
      <dl class="details-fields">
        {items.map((item) => {
          const label = item.find((record) => record.field === "label");
          const shown = item.find((record) => record.field === "value");
          return [
            <dt key={`l${detailKey(item[0])}`} data-detail={label && detailKey(label)}>
              {label?.value ?? noValue}
            </dt>,
            <dd key={`v${detailKey(item[0])}`} data-detail={shown && detailKey(shown)}>
              {shown?.value == null ? noValue : detailValueText(shown.value)}
            </dd>,
          ];
        })}
      </dl>
    );
  }
  // Evidence entries, one block each.
  if (records.some((record) => record.item !== null)) {
    return (
      <>
        {itemsOf(records).map((item) => (
          <dl key={detailKey(item[0])} class="details-fields details-item">
            {item.map((record) => (
              <Field key={detailKey(record)} record={record} />
            ))}
          </dl>
        ))}
      </>
    );
  }
  return (
    <dl class="details-fields">
      {records.map((record) => (
        <Field key={detailKey(record)} record={record} />
      ))}
    </dl>
  );
}

function Field({ record }: { record: RowDetail }) {
  let shown: preact.ComponentChildren = record.value === null ? noValue : detailValueText(record.value);
  if (record.group === "status" && record.field === "status" && record.value !== null) {
    const chip = statusChipColors(record.value);
    shown = <span class={`chip ${chip.background} ${chip.text}`}>{statusLabel(record.value)}</span>;
  } else if (record.field === "calculatorUrl" && record.value !== null && /^https?:\/\//.test(record.value)) {
    // Opens in the desktop's browser; the window stays on the workbench.
    shown = (
      <a href={record.value} target="_blank" rel="noopener noreferrer">
        {record.value}
      </a>
    );
  }
  return (
    <>
      <dt>{detailLabel(record.group, record.field)}</dt>
      <dd data-detail={detailKey(record)}>{shown}</dd>
    </>
  );
}

// The records of a list group, one array per item, in order.
function itemsOf(records: RowDetail[]): RowDetail[][] {
  const items = new Map<number, RowDetail[]>();
  for (const record of records) {
    const item = record.item ?? 0;
    items.set(item, [...(items.get(item) ?? []), record]);
  }
  return [...items.values()];
}
