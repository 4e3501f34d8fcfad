import { useState } from "preact/hooks";
import { engine, type PanelHandle } from "./engine";
import { formatCount } from "./format";
import { hostErrorText, outreachInHost, recordOutreachRows } from "./outreach";

interface HostBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}
const hostBridge = () => (window as unknown as { __TAVRIN__?: HostBridge }).__TAVRIN__;

const plural = (count: number, one: string, many: string) => `${formatCount(count)} ${count === 1 ? one : many}`;

// The page's local calendar day, for a file name when no host gives one.
function localDate(): string {
  const now = new Date();
  const two = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// Lines of a CSV text after its header; no field of the mailing file holds a line break.
const recordCount = (csv: string) => Math.max(0, csv.split("\r\n").length - 2);

type Stage =
  | { kind: "none" }
  | { kind: "said"; text: string }
  | { kind: "exported"; text: string; rowIds: string[]; patients: number }
  | { kind: "asking"; text: string; rowIds: string[]; patients: number }
  | { kind: "recording"; text: string; rowIds: string[]; patients: number };

// How an export for mailing ended: no patient with a gap, the save dialog
// closed, saved in the window (with the gap rows the file lists), or a
// download in a browser.
export type MailingOutcome =
  | { kind: "empty" }
  | { kind: "cancelled" }
  | { kind: "saved"; patients: number; rowIds: string[]; where: string }
  | { kind: "downloaded"; patients: number; name: string };

// Where the mailing file of a choice comes from, and where its letters are
// recorded: the engine and the seed's log, or the host and an imported
// panel's log.
export interface MailingSource {
  choice: string; // what the messages said belong to
  exportFile: () => Promise<MailingOutcome>;
  recordLetters: ((rowIds: string[]) => Promise<number>) | null; // null when the log cannot take them
  onRecorded: () => void; // the log changed
}

export interface MailingExportProps {
  panel: PanelHandle;
  q: string;
  status: string;
  site: string;
  sort: string;
  today: string | null; // the host's day; the page's own in a browser
  canRecord: boolean; // the outreach log can take the letters
  onRecorded: () => void; // the log changed
}

// A synthetic panel's mailing: the engine writes the file, saved through the
// desktop's save dialog (a download in a browser), and the letters go to the
// seed's log.
export function seedMailingSource({
  panel,
  q,
  status,
  site,
  sort,
  today,
  canRecord,
  onRecorded,
}: MailingExportProps): MailingSource {
  const exportFile = async (): Promise<MailingOutcome> => {
    performance.mark("mailing-start");
    const csv = engine().mailingCsv(panel, q, status, site, sort);
    const rowIds = engine().mailingRowIds(panel, q, status, site);
    performance.measure("mailing", "mailing-start");
    const patients = recordCount(csv);
    if (patients === 0) return { kind: "empty" };
    const name = engine().mailingFileName(status, site, today ?? localDate());
    if (outreachInHost()) {
      const result = (await hostBridge()!.invoke("export_save_csv", { suggestedName: name, contents: csv })) as {
        saved?: boolean;
        path?: string;
      };
      return result?.saved ? { kind: "saved", patients, rowIds, where: result.path ?? name } : { kind: "cancelled" };
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([csv], { type: "text/csv;charset=utf-8" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    return { kind: "downloaded", patients, name };
  };
  return {
    choice: JSON.stringify([panel.seed, q, status, site, sort]),
    exportFile,
    recordLetters:
      outreachInHost() && canRecord
        ? (rowIds) => recordOutreachRows({ logKey: panel.seed, rowIds, kind: "letter_sent" })
        : null,
    onRecorded,
  };
}

// "Export for mailing": the mailing file of the current choice. After a file
// saved in the window, "Mark letter sent" records one "letter sent" step for
// every gap row the file lists, once asked, all of them or none. What it says
// belongs to the choice it was said for. Gives the footer's button and the
// panel below.
export function useMailingExport({ choice, exportFile, recordLetters, onRecorded }: MailingSource) {
  const [said, setSaid] = useState<{ choice: string; stage: Stage }>({ choice, stage: { kind: "none" } });
  const stage: Stage = said.choice === choice ? said.stage : { kind: "none" };
  const setStage = (next: Stage) => setSaid({ choice, stage: next });

  const exportMailing = async () => {
    setStage({ kind: "none" });
    try {
      const outcome = await exportFile();
      if (outcome.kind === "empty") {
        setStage({ kind: "said", text: "No patient in this choice has a gap to write about." });
      } else if (outcome.kind === "saved") {
        const text = `Exported the mailing of ${plural(outcome.patients, "patient", "patients")} to ${outcome.where}.`;
        const { rowIds, patients } = outcome;
        setStage(recordLetters ? { kind: "exported", text, rowIds, patients } : { kind: "said", text });
      } else if (outcome.kind === "downloaded") {
        const text = `Exported the mailing of ${plural(outcome.patients, "patient", "patients")} as ${outcome.name}.`;
        setStage({ kind: "said", text });
      }
    } catch (error) {
      setStage({ kind: "said", text: `Export failed: ${hostErrorText(error)}` });
    }
  };

  const markSent = async (rowIds: string[], patients: number, text: string) => {
    if (!recordLetters) return;
    setStage({ kind: "recording", text, rowIds, patients });
    try {
      const recorded = await recordLetters(rowIds);
      setStage({
        kind: "said",
        text: `Recorded “Letter sent” for ${plural(recorded, "row", "rows")} of ${plural(patients, "patient", "patients")}.`,
      });
      onRecorded();
    } catch (error) {
      setStage({ kind: "said", text: `Nothing was recorded: ${hostErrorText(error)}` });
    }
  };

  const button = (
    <button type="button" class="export-button" onClick={exportMailing}>
      Export for mailing
    </button>
  );
  const panelBelow =
    stage.kind === "none" ? null : (
      <div class="mailing-status">
        <p role="status">{stage.text}</p>
        {stage.kind === "exported" && (
          <button
            type="button"
            class="export-button"
            onClick={() => setStage({ ...stage, kind: "asking" })}
          >{`Mark letter sent for ${plural(stage.patients, "patient", "patients")}…`}</button>
        )}
        {(stage.kind === "asking" || stage.kind === "recording") && (
          <div class="mailing-question" role="group" aria-label="Mark letter sent">
            <p>{`Record “Letter sent” today for ${plural(stage.rowIds.length, "row", "rows")} of ${plural(stage.patients, "patient", "patients")}? One step is recorded for each row.`}</p>
            <button
              type="button"
              class="export-button"
              disabled={stage.kind === "recording"}
              onClick={() => markSent(stage.rowIds, stage.patients, stage.text)}
            >{`Record ${plural(stage.rowIds.length, "letter", "letters")} sent`}</button>
            <button
              type="button"
              class="export-button"
              disabled={stage.kind === "recording"}
              onClick={() => setStage({ ...stage, kind: "exported" })}
            >
              Cancel
            </button>
          </div>
        )}
      </div>
    );
  return { button, panel: panelBelow };
}
