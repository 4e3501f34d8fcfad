import { useId, useLayoutEffect, useRef } from "preact/hooks";

export interface DiscardDraftQuestionProps {
  patientName: string; // whose note it is
  onKeep: () => void;
  onDiscard: () => void;
}

// Asked in the page before an unsaved outreach note is given up. It takes
// focus on the safe answer; Escape keeps editing too.
export function DiscardDraftQuestion({ patientName, onKeep, onDiscard }: DiscardDraftQuestionProps) {
  const id = useId();
  const keep = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => keep.current?.focus(), []);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    onKeep();
  };
  return (
    <div class="discard-question" role="alertdialog" aria-labelledby={id} onKeyDown={onKeyDown}>
      <p id={id} class="discard-question-text">{`Discard the unsaved note for ${patientName}?`}</p>
      <div class="discard-question-actions">
        <button type="button" class="button-primary" ref={keep} onClick={onKeep}>
          Keep editing
        </button>
        <button type="button" class="button-plain" onClick={onDiscard}>
          Discard
        </button>
      </div>
    </div>
  );
}
