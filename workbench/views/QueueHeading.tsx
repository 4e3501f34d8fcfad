import { formatCount } from "./format";

export interface QueueHeadingProps {
  panelSize: number;
  rowCount: number; // every selected row, also those beyond the table's cap
}

export function QueueHeading({ panelSize, rowCount }: QueueHeadingProps) {
  return (
    <div class="queue-heading">
      <h1 class="view-title">Work queue</h1>
      <p
        class="count-line"
        aria-live="polite"
      >{`${formatCount(panelSize)} patients · ${formatCount(rowCount)} rows shown`}</p>
    </div>
  );
}
