import { useState } from "preact/hooks";
import { engine, type PanelHandle } from "./engine";
import { formatCount } from "./format";
import { hostErrorText } from "./outreach";

export interface QueueExportProps {
  panel: PanelHandle;
  q: string;
  status: string;
  site: string;
  sort: string;
  total: number; // rows of the current choice
}

interface HostBridge {
  inHost?: boolean;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

// The desktop host's bridge; absent in a plain browser.
const hostBridge = (): HostBridge | undefined => (window as unknown as { __TAVRIN__?: HostBridge }).__TAVRIN__;

// "tavrin-queue-seed-7-2026-12-15.csv": the seed and the local date of the export.
function suggestedName(seed: number): string {
  const now = new Date();
  const two = (n: number) => String(n).padStart(2, "0");
  return `tavrin-queue-seed-${seed}-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}.csv`;
}

// Writes every row of the current choice (not only the drawn ones) as CSV:
// through the desktop's save dialog in the host, as a download in a browser.
// What it says is about that choice, and is shown only while it is shown.
export function QueueExport({ panel, q, status, site, sort, total }: QueueExportProps) {
  const choice = JSON.stringify([panel.seed, q, status, site, sort]);
  const [said, setSaid] = useState({ choice, text: "" });
  const message = said.choice === choice ? said.text : "";
  const setMessage = (text: string) => setSaid({ choice, text });
  const exportRows = async () => {
    performance.mark("export-start");
    const csv = engine().exportCsv(panel, q, status, site, sort);
    performance.measure("export", "export-start");
    const name = suggestedName(panel.seed);
    const bridge = hostBridge();
    const rows = `${formatCount(total)} ${total === 1 ? "row" : "rows"}`;
    if (bridge?.inHost) {
      setMessage("");
      try {
        const result = (await bridge.invoke("export_save_csv", { suggestedName: name, contents: csv })) as {
          saved?: boolean;
          path?: string;
        };
        if (result?.saved) setMessage(`Exported ${rows} to ${result.path ?? name}.`);
      } catch (error) {
        setMessage(`Export failed: ${hostErrorText(error)}`);
      }
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([csv], { type: "text/csv;charset=utf-8" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    setMessage(`Exported ${rows} as ${name}.`);
  };
  return (
    <span class="export-action">
      <span class="export-message" role="status">
        {message}
      </span>
      <button type="button" class="export-button" onClick={exportRows}>
        Export CSV
      </button>
    </span>
  );
}
