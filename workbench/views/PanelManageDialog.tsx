import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { formatCount } from "./format";
import { hostErrorText } from "./outreach";
import { removePanel, renamePanel, type PanelEntry } from "./panels";

// Renames an imported panel, or removes it once asked: removal deletes the
// panel's store and its outreach log, and says so before anything is done.
export function PanelManageDialog({
  panel,
  mode,
  onClose,
  onChanged,
}: {
  panel: PanelEntry;
  mode: "rename" | "remove";
  onClose: () => void;
  onChanged: (removed: boolean) => void;
}) {
  const dialog = useRef<HTMLDialogElement>(null);
  const [name, setName] = useState(panel.name ?? "");
  const [busy, setBusy] = useState(false);
  const [said, setSaid] = useState("");
  useLayoutEffect(() => {
    if (dialog.current && !dialog.current.open) dialog.current.showModal();
  }, []);
  const close = () => {
    if (busy) return;
    dialog.current?.close();
    onClose();
  };
  const act = async () => {
    setBusy(true);
    setSaid("");
    try {
      if (mode === "rename") await renamePanel(panel.id, name);
      else await removePanel(panel.id);
      setBusy(false);
      dialog.current?.close();
      onChanged(mode === "remove");
    } catch (error) {
      setBusy(false);
      setSaid(hostErrorText(error));
    }
  };
  const patients = panel.patients ?? 0;
  return (
    <dialog
      ref={dialog}
      class="import-dialog"
      aria-labelledby="manage-title"
      onCancel={(event) => {
        event.preventDefault();
        close();
      }}
    >
      <h2 id="manage-title" class="import-title">
        {mode === "rename" ? "Rename the panel" : "Remove the panel"}
      </h2>
      {mode === "rename" ? (
        <label class="import-progress-label">
          Name
          <input
            type="text"
            class="filter-control manage-name"
            value={name}
            maxLength={200}
            onInput={(event) => setName(event.currentTarget.value)}
          />
        </label>
      ) : (
        <p>
          {`Remove “${panel.name ?? panel.id}” (${formatCount(patients)} ${patients === 1 ? "patient" : "patients"})? This deletes the panel kept in Tavrin Health's data folder and its outreach log, with every step recorded for its rows. The export files it was imported from are not touched.`}
        </p>
      )}
      {said && (
        <p class="import-error" role="alert">
          {said}
        </p>
      )}
      <div class="import-actions">
        <button
          type="button"
          class="button-primary"
          disabled={busy || (mode === "rename" && name.trim() === "")}
          onClick={act}
        >
          {mode === "rename" ? "Rename" : "Remove panel"}
        </button>
        <button type="button" class="button-plain" disabled={busy} onClick={close}>
          Cancel
        </button>
      </div>
    </dialog>
  );
}
