import { useEffect, useId, useRef, useState } from "preact/hooks";
import { DiscardDraftQuestion } from "./DiscardDraftQuestion";
import { formatCount } from "./format";
import {
  characterCount,
  defaultOutreachKind,
  hostErrorText,
  longestOutreachText,
  outreachDateLabel,
  outreachKindLabel,
  outreachKinds,
  recordErrorField,
  recordOutreach,
  type OutreachEvent,
  type OutreachLogKey,
} from "./outreach";

export interface OutreachFormProps {
  logKey: OutreachLogKey;
  rowId: string;
  patientName: string;
  onRecorded: (event: OutreachEvent) => void;
  // Whether the form holds text not yet recorded; told as the user types.
  onDraftChange: (unsaved: boolean) => void;
  asking: boolean; // the page asks whether to give up the unsaved text
  onKeep: () => void;
  onDiscard: () => void;
}

type Errors = { date?: string; note?: string; form?: string };

const pasteRefused = `Not pasted: the note would be longer than ${formatCount(longestOutreachText)} characters.`;
const alreadyRecorded = "Already recorded; change the step, the date or the note to record another step.";

// The form that records a row's next outreach step. It belongs to one row
// (the details panel draws a new one for each). The host checks every value
// and answers in words, which are shown next to the field they concern; the
// browser's own checks are off, so that a date such as 2026-02-30 reaches
// the host as typed (a date input would empty it).
export function OutreachForm(props: OutreachFormProps) {
  const { logKey, rowId, patientName, onRecorded, onDraftChange, asking, onKeep, onDiscard } = props;
  const id = useId();
  const [kind, setKind] = useState(defaultOutreachKind);
  const [date, setDate] = useState("");
  const [note, setNote] = useState("");
  const [errors, setErrors] = useState<Errors>({});
  const [saying, setSaying] = useState("");
  const [busy, setBusy] = useState(false);
  // Set at once, before the page draws again: a second press of Record is
  // refused while the first is on its way, and right after it succeeded
  // until something in the form changes.
  const sending = useRef(false);
  const unchangedSinceRecorded = useRef(false);
  const noteField = useRef<HTMLTextAreaElement>(null);
  const lastField = useRef<HTMLElement | null>(null);

  // Whatever was typed goes with the form.
  const draftChange = useRef(onDraftChange);
  draftChange.current = onDraftChange;
  useEffect(() => () => draftChange.current(false), []);

  const dateLabel = outreachDateLabel(kind);
  const changed = (nextDate: string, nextNote: string, cleared: Errors) => {
    unchangedSinceRecorded.current = false;
    setErrors((shown) => ({ ...shown, ...cleared, form: undefined }));
    onDraftChange(nextDate !== "" || nextNote !== "");
  };
  const onKind = (value: string) => {
    if (busy) return;
    setKind(value);
    const nextDate = outreachDateLabel(value) ? date : "";
    setDate(nextDate);
    changed(nextDate, note, { date: undefined });
  };
  const onDate = (value: string) => {
    setDate(value);
    changed(value, note, { date: undefined });
  };
  const onNote = (value: string) => {
    setNote(value);
    changed(date, value, { note: undefined });
  };
  // A paste that would take the note past the limit is refused whole.
  const onPaste = (event: ClipboardEvent) => {
    const field = event.currentTarget as HTMLTextAreaElement;
    const pasted = (event.clipboardData?.getData("text/plain") ?? "").replace(/\r\n?/g, "\n");
    const kept = field.value.slice(0, field.selectionStart) + field.value.slice(field.selectionEnd);
    if (characterCount(kept) + characterCount(pasted) <= longestOutreachText) return;
    event.preventDefault();
    setErrors((shown) => ({ ...shown, note: pasteRefused }));
  };

  const submit = async (event: Event) => {
    event.preventDefault();
    if (sending.current) return;
    // Recording answers the question too: the note is then not given up.
    if (asking) onKeep();
    if (unchangedSinceRecorded.current) {
      setSaying(alreadyRecorded);
      return;
    }
    sending.current = true;
    setBusy(true);
    setErrors({});
    setSaying("");
    try {
      const recorded = await recordOutreach({
        logKey,
        rowId,
        kind,
        date: dateLabel && date.trim() !== "" ? date.trim() : null,
        note,
      });
      setKind(defaultOutreachKind);
      setDate("");
      setNote("");
      onDraftChange(false);
      unchangedSinceRecorded.current = true;
      setSaying(`Recorded: ${outreachKindLabel(recorded.kind)}.`);
      onRecorded(recorded);
    } catch (error) {
      const text = hostErrorText(error);
      const field = recordErrorField(error);
      setErrors({ [field === "date" && !dateLabel ? "form" : field]: text });
    } finally {
      sending.current = false;
      setBusy(false);
    }
  };

  const keep = () => {
    onKeep();
    (lastField.current?.isConnected ? lastField.current : noteField.current)?.focus();
  };
  const onFocusIn = (event: FocusEvent) => {
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) lastField.current = target;
  };

  // Ids of the elements that describe a field: its error (when it has one)
  // and, for the note, its character count.
  const described = (field: keyof Errors, ...more: string[]) =>
    [errors[field] ? `${id}-${field}-error` : "", ...more].filter(Boolean).join(" ") || undefined;
  const fieldError = (field: keyof Errors) => (
    <p id={`${id}-${field}-error`} class="field-error" role="alert">
      {errors[field] || null}
    </p>
  );
  const count = characterCount(note);

  return (
    <>
      {asking && <DiscardDraftQuestion patientName={patientName} onKeep={keep} onDiscard={onDiscard} />}
      <form class="outreach-form" noValidate onSubmit={submit} onFocusIn={onFocusIn} aria-label="Record outreach">
        <div class="outreach-field">
          <label for={`${id}-kind`}>Step</label>
          <select
            id={`${id}-kind`}
            value={kind}
            aria-disabled={busy ? "true" : undefined}
            onChange={(e) => onKind(e.currentTarget.value)}
          >
            {outreachKinds.map((k) => (
              <option key={k.value} value={k.value}>
                {k.label}
              </option>
            ))}
          </select>
        </div>
        {dateLabel && (
          <div class="outreach-field">
            <label for={`${id}-date`}>{dateLabel}</label>
            <input
              id={`${id}-date`}
              type="text"
              class="outreach-date"
              inputMode="numeric"
              placeholder="YYYY-MM-DD"
              autoComplete="off"
              value={date}
              readOnly={busy}
              aria-invalid={errors.date ? "true" : undefined}
              aria-describedby={described("date")}
              onInput={(e) => onDate(e.currentTarget.value)}
            />
            {fieldError("date")}
          </div>
        )}
        <div class="outreach-field">
          <label for={`${id}-note`}>Note</label>
          <textarea
            id={`${id}-note`}
            ref={noteField}
            rows={2}
            value={note}
            readOnly={busy}
            aria-invalid={errors.note ? "true" : undefined}
            aria-describedby={described("note", `${id}-count`)}
            onInput={(e) => onNote(e.currentTarget.value)}
            onPaste={onPaste}
          />
          <div class="outreach-field-foot">
            {fieldError("note")}
            <span
              id={`${id}-count`}
              class={count > longestOutreachText ? "note-count note-count-over" : "note-count"}
            >{`${formatCount(count)} / ${formatCount(longestOutreachText)}`}</span>
          </div>
        </div>
        <div class="outreach-actions">
          <button
            type="submit"
            class="button-primary"
            aria-disabled={busy ? "true" : undefined}
            aria-describedby={described("form")}
          >
            Record
          </button>
          <p class="details-note" role="status">
            {saying}
          </p>
        </div>
        {fieldError("form")}
      </form>
    </>
  );
}
