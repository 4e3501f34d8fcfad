import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { formatCount } from "./format";
import { hostErrorText } from "./outreach";
import { cancelImport, importStatus, startImport, type ImportStatus, type ImportSummary } from "./panels";

// How often a running import's progress is read.
const pollMs = 100;

const plural = (n: number, one: string, many: string) => `${formatCount(n)} ${n === 1 ? one : many}`;

// "12.3 MB": bytes in decimal units, as file managers show sizes.
function formatBytes(bytes: number): string {
  const units = ["bytes", "kB", "MB", "GB", "TB"];
  let value = bytes;
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    unit++;
  }
  return unit === 0 ? `${formatCount(bytes)} bytes` : `${value.toFixed(1)} ${units[unit]}`;
}

type Stage =
  | { kind: "choose"; said?: string }
  | { kind: "choosing" }
  | { kind: "running"; importId: string; status: ImportStatus | null; cancelling: boolean }
  | { kind: "ended"; status: ImportStatus };

function SummaryText({ summary }: { summary: ImportSummary }) {
  return (
    <>
      <p>
        {`Imported ${plural(summary.patients, "patient", "patients")} and ${plural(summary.resources, "resource", "resources")} from ${plural(summary.files.length, "file", "files")}.`}
        {summary.firstDay && summary.lastDay && (
          <>
            {" Its dates run from "}
            <span class="nowrap">{summary.firstDay}</span>
            {" to "}
            <span class="nowrap">{summary.lastDay}</span>.
          </>
        )}
      </p>
      {summary.stored.length > 0 && (
        <p class="import-detail">{summary.stored.map((t) => `${t.type} ${formatCount(t.count)}`).join(" · ")}</p>
      )}
      {summary.skippedCount > 0 && (
        <>
          <p>{`${plural(summary.skippedCount, "resource was", "resources were")} skipped:`}</p>
          <ul class="import-problems">
            {summary.skipped.map((p, i) => (
              <li
                key={i}
              >{`${p.file}${p.line ? ` line ${p.line}` : ""}${p.entry ? ` entry ${p.entry}` : ""}: ${p.message}`}</li>
            ))}
            {summary.skippedCount > summary.skipped.length && (
              <li>{`and ${formatCount(summary.skippedCount - summary.skipped.length)} more`}</li>
            )}
          </ul>
        </>
      )}
      {summary.warningCount > 0 && (
        <p class="import-detail">{`${plural(summary.warningCount, "resource has", "resources have")} a code in a system the workbench does not know; kept.`}</p>
      )}
      {summary.duplicateCount > 0 && (
        <p class="import-detail">{`${plural(summary.duplicateCount, "resource was", "resources were")} in the export twice; the later one was kept.`}</p>
      )}
    </>
  );
}

// Imports a clinic's FHIR export through the desktop host: the host's file
// chooser picks files or a folder, the import runs off the page with its
// progress shown here, and a cancel or a failure changes nothing. Modal; it
// closes only when no import runs.
export function ImportDialog({
  onClose,
  onImported,
  onShow,
}: {
  onClose: () => void;
  onImported: (panelId: string) => void; // the panel landed
  onShow: (panelId: string) => void; // the user asked to see it
}) {
  const dialog = useRef<HTMLDialogElement>(null);
  const [stage, setStage] = useState<Stage>({ kind: "choose" });
  const busy = stage.kind === "choosing" || stage.kind === "running";

  useLayoutEffect(() => {
    const box = dialog.current;
    if (box && !box.open) box.showModal();
  }, []);

  // Reads the progress until the import ends.
  const importId = stage.kind === "running" ? stage.importId : null;
  useEffect(() => {
    if (importId === null) return;
    let live = true;
    let timer = 0;
    const read = async () => {
      try {
        const status = await importStatus(importId);
        if (!live) return;
        if (status.state === "running") {
          setStage((s) => (s.kind === "running" ? { ...s, status } : s));
          timer = window.setTimeout(read, pollMs);
        } else {
          setStage({ kind: "ended", status });
          if (status.state === "done" && status.panelId) onImported(status.panelId);
        }
      } catch (error) {
        if (live)
          setStage({
            kind: "ended",
            status: {
              state: "failed",
              bytesRead: 0,
              bytesTotal: 0,
              resources: 0,
              patients: 0,
              error: hostErrorText(error),
            },
          });
      }
    };
    read();
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [importId]);

  const choose = async (mode: "files" | "folder") => {
    setStage({ kind: "choosing" });
    try {
      const id = await startImport(mode);
      setStage(id === null ? { kind: "choose" } : { kind: "running", importId: id, status: null, cancelling: false });
    } catch (error) {
      setStage({ kind: "choose", said: hostErrorText(error) });
    }
  };
  const cancel = async () => {
    if (stage.kind !== "running") return;
    setStage({ ...stage, cancelling: true });
    try {
      await cancelImport(stage.importId);
    } catch {
      // The import ended first: its status says how.
    }
  };
  const close = () => {
    if (busy) return;
    dialog.current?.close();
    onClose();
  };

  const progress = stage.kind === "running" ? stage.status : null;
  return (
    <dialog
      ref={dialog}
      class="import-dialog"
      aria-labelledby="import-title"
      onCancel={(event) => {
        event.preventDefault();
        close();
      }}
    >
      <h2 id="import-title" class="import-title">
        Import a panel
      </h2>
      {(stage.kind === "choose" || stage.kind === "choosing") && (
        <>
          <p>
            Choose a clinic's FHIR R4 export: Bundle or NDJSON files, or a folder of them. The export is read on this
            computer and kept in Tavrin Health's data folder.
          </p>
          {stage.kind === "choose" && stage.said && (
            <p class="import-error" role="alert">
              {stage.said}
            </p>
          )}
          <div class="import-actions">
            <button type="button" class="button-primary" disabled={busy} onClick={() => choose("files")}>
              Choose files…
            </button>
            <button type="button" class="button-plain" disabled={busy} onClick={() => choose("folder")}>
              Choose a folder…
            </button>
            <button type="button" class="button-plain" disabled={busy} onClick={close}>
              Close
            </button>
          </div>
        </>
      )}
      {stage.kind === "running" && (
        <>
          <label class="import-progress-label" for="import-progress">
            {stage.cancelling ? "Cancelling the import…" : "Reading the export…"}
          </label>
          <progress
            id="import-progress"
            class="import-progress"
            max={Math.max(1, progress?.bytesTotal ?? 1)}
            value={progress?.bytesRead ?? 0}
          />
          <p class="import-detail" role="status">
            {progress
              ? `${formatBytes(progress.bytesRead)} of ${formatBytes(progress.bytesTotal)} · ${plural(progress.resources, "resource", "resources")} · ${plural(progress.patients, "patient", "patients")}`
              : "Starting…"}
          </p>
          <div class="import-actions">
            <button type="button" class="button-plain" disabled={stage.cancelling} onClick={cancel}>
              Cancel
            </button>
          </div>
        </>
      )}
      {stage.kind === "ended" && (
        <div role="status">
          {stage.status.state === "done" && stage.status.summary && <SummaryText summary={stage.status.summary} />}
          {stage.status.state === "cancelled" && <p>The import was cancelled. Nothing was changed.</p>}
          {stage.status.state === "failed" && (
            <p class="import-error">{`The import failed: ${stage.status.error ?? "unknown reason"} Nothing was changed.`}</p>
          )}
          <div class="import-actions">
            {stage.status.state === "done" && stage.status.panelId && (
              <button
                type="button"
                class="button-primary"
                onClick={() => {
                  const id = stage.status.panelId!;
                  close();
                  onShow(id);
                }}
              >
                Show the panel
              </button>
            )}
            <button
              type="button"
              class={stage.status.state === "done" ? "button-plain" : "button-primary"}
              onClick={close}
            >
              Close
            </button>
          </div>
        </div>
      )}
    </dialog>
  );
}
