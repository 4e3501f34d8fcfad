import { useRef, useState } from "preact/hooks";

// An outreach note typed and not recorded belongs to its row: every way of
// leaving the row goes through `leaveRow`, which asks first while there is
// one. The form tells as it is typed in, before the page draws again, and
// tells it is empty when it goes.
export function useUnsavedNote(selectedId: string | null) {
  const draftUnsaved = useRef(false);
  const [leaving, setLeaving] = useState<(() => void) | null>(null);
  const leaveRow = (action: () => void) => {
    if (selectedId !== null && draftUnsaved.current) {
      setLeaving(() => action);
    } else {
      setLeaving(null);
      action();
    }
  };
  return {
    leaveRow,
    asking: leaving !== null,
    unsaved: () => selectedId !== null && draftUnsaved.current,
    keepDraft: () => setLeaving(null),
    discardDraft: () => {
      draftUnsaved.current = false;
      setLeaving(null);
      leaving?.();
    },
    draftChanged: (unsaved: boolean) => {
      draftUnsaved.current = unsaved;
    },
  };
}
