import { useId, useLayoutEffect, useRef, useState } from "preact/hooks";
import { formatLocalTime } from "./format";
import {
  hostErrorText,
  isReasonError,
  outreachSummary,
  voidOutreach,
  type OutreachEvent,
  type OutreachLogKey,
} from "./outreach";

export interface OutreachHistoryProps {
  logKey: OutreachLogKey;
  rowId: string;
  events: OutreachEvent[]; // newest first, voided ones included
  onVoided: (event: OutreachEvent) => void;
}

// A row's outreach entries, newest first: each with who recorded it and
// when, in local time. An entry standing can be voided with a reason; a
// voided one stays, struck through and followed by who voided it, when and why.
export function OutreachHistory({ logKey, rowId, events, onVoided }: OutreachHistoryProps) {
  const [voiding, setVoiding] = useState<number | null>(null);
  if (events.length === 0) return <p class="details-note">No outreach recorded for this row.</p>;
  return (
    <ol class="outreach-history" aria-label="Outreach history, newest first">
      {events.map((event) => (
        <OutreachEntry
          key={event.id}
          event={event}
          voiding={voiding === event.id}
          onVoid={() => setVoiding(event.id)}
          onCancel={() => setVoiding(null)}
          voidEntry={async (reason) => {
            const voided = await voidOutreach({ logKey, rowId, eventId: event.id, reason });
            setVoiding(null);
            onVoided(voided);
          }}
        />
      ))}
    </ol>
  );
}

interface OutreachEntryProps {
  event: OutreachEvent;
  voiding: boolean; // its void form is open
  onVoid: () => void;
  onCancel: () => void;
  voidEntry: (reason: string) => Promise<void>;
}

function OutreachEntry({ event, voiding, onVoid, onCancel, voidEntry }: OutreachEntryProps) {
  const id = useId();
  const item = useRef<HTMLLIElement>(null);
  const voidButton = useRef<HTMLButtonElement>(null);
  // Focus stays with the entry when its controls come and go.
  const wasVoiding = useRef(voiding);
  const wasVoided = useRef(event.voided !== null);
  useLayoutEffect(() => {
    if (event.voided && !wasVoided.current) item.current?.focus();
    else if (wasVoiding.current && !voiding) voidButton.current?.focus();
    wasVoiding.current = voiding;
    wasVoided.current = event.voided !== null;
  }, [voiding, event.voided]);

  const text = (
    <>
      <span class="outreach-kind">{outreachSummary(event)}</span>
      <span class="outreach-recorded">{` · recorded ${formatLocalTime(event.recordedAt)} by ${event.recordedBy}`}</span>
      {event.note && <span class="outreach-note">{event.note}</span>}
    </>
  );
  return (
    <li data-outreach-id={event.id} ref={item} tabIndex={-1}>
      {event.voided ? (
        <>
          <del id={`${id}-entry`} class="outreach-entry">
            {text}
          </del>
          <span class="outreach-voided">
            {`Voided ${formatLocalTime(event.voided.at)} by ${event.voided.by}: ${event.voided.reason}`}
          </span>
        </>
      ) : (
        <span id={`${id}-entry`} class="outreach-entry">
          {text}
        </span>
      )}
      {!event.voided &&
        (voiding ? (
          <VoidForm onCancel={onCancel} voidEntry={voidEntry} />
        ) : (
          <button
            type="button"
            class="button-link outreach-void"
            ref={voidButton}
            aria-describedby={`${id}-entry`}
            onClick={onVoid}
          >
            Void…
          </button>
        ))}
    </li>
  );
}

function VoidForm({ onCancel, voidEntry }: Pick<OutreachEntryProps, "onCancel" | "voidEntry">) {
  const id = useId();
  const [reason, setReason] = useState("");
  const [error, setError] = useState("");
  const [aboutReason, setAboutReason] = useState(false);
  const sending = useRef(false);
  const field = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => field.current?.focus(), []);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (sending.current) return;
    sending.current = true;
    setError("");
    try {
      await voidEntry(reason);
    } catch (failure) {
      setError(hostErrorText(failure));
      setAboutReason(isReasonError(failure));
    } finally {
      sending.current = false;
    }
  };
  // Escape leaves an empty form; a reason typed is kept until Cancel.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    if (reason === "") onCancel();
  };

  return (
    <form class="outreach-void-form" noValidate onSubmit={submit} onKeyDown={onKeyDown} aria-label="Void the entry">
      <label for={`${id}-reason`}>Reason for voiding</label>
      <textarea
        id={`${id}-reason`}
        ref={field}
        rows={2}
        value={reason}
        aria-invalid={error && aboutReason ? "true" : undefined}
        aria-describedby={error ? `${id}-error` : undefined}
        onInput={(e) => {
          setReason(e.currentTarget.value);
          setError("");
        }}
      />
      <p id={`${id}-error`} class="field-error" role="alert">
        {error || null}
      </p>
      <div class="outreach-actions">
        <button type="submit" class="button-primary">
          Void entry
        </button>
        <button type="button" class="button-plain" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </form>
  );
}
