import { useEffect, useState } from "preact/hooks";
import {
  outreachForRow,
  outreachKindLabel,
  outreachKinds,
  recordOutreach,
  type OutreachEvent,
  type OutreachLog,
} from "./outreach";

export interface OutreachSectionProps {
  seed: number;
  rowId: string;
  onRecorded: (event: OutreachEvent) => void; // the queue shows the row's latest event
}

// Longest note the log keeps, in characters.
const longestNote = 1000;

// A row's outreach history, newest first, and a form to record the next step.
export function OutreachSection({ seed, rowId, onRecorded }: OutreachSectionProps) {
  const [log, setLog] = useState<OutreachLog | null>(null);
  const [events, setEvents] = useState<OutreachEvent[]>([]);
  const [kind, setKind] = useState("contacted");
  const [date, setDate] = useState("");
  const [note, setNote] = useState("");
  const [saying, setSaying] = useState("");
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let current = true;
    setLog(null);
    setEvents([]);
    outreachForRow(seed, rowId).then(
      (answer) => {
        if (!current) return;
        setLog(answer.log);
        setEvents(answer.events);
      },
      (error) => current && setLog({ available: false, reason: String(error) }),
    );
    return () => {
      current = false;
    };
  }, [seed, rowId]);

  const dated = outreachKinds.find((k) => k.value === kind)?.takesDate;
  const submit = async (event: Event) => {
    event.preventDefault();
    setBusy(true);
    setSaying("");
    try {
      const recorded = await recordOutreach({ seed, rowId, kind, date: dated && date ? date : null, note });
      setEvents((shown) => [recorded, ...shown]);
      setNote("");
      setDate("");
      setSaying(`Recorded: ${outreachKindLabel(recorded.kind)}.`);
      onRecorded(recorded);
    } catch (error) {
      setSaying(`Not recorded: ${String(error)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="details-section" aria-label="Outreach">
      <h3 class="details-section-title">Outreach</h3>
      {log === null ? (
        <p class="details-note">Loading the outreach log…</p>
      ) : !log.available ? (
        <p class="details-note" role="status">{`The outreach log is unavailable: ${log.reason}`}</p>
      ) : (
        <>
          {events.length === 0 ? (
            <p class="details-note">No outreach recorded for this row.</p>
          ) : (
            <ol class="outreach-history" aria-label="Outreach history, newest first">
              {events.map((e) => (
                <li key={e.id} data-outreach-id={e.id}>
                  <span class="outreach-kind">{outreachKindLabel(e.kind)}</span>
                  {e.date && <span>{` · ${e.date}`}</span>}
                  <span class="outreach-recorded">{` · recorded ${e.recordedAt}`}</span>
                  {e.note && <div class="outreach-note">{e.note}</div>}
                </li>
              ))}
            </ol>
          )}
          <form class="outreach-form" onSubmit={submit} aria-label="Record outreach">
            <label>
              Step
              <select value={kind} onChange={(e) => setKind(e.currentTarget.value)}>
                {outreachKinds.map((k) => (
                  <option key={k.value} value={k.value}>
                    {k.label}
                  </option>
                ))}
              </select>
            </label>
            {dated && (
              <label>
                {dated === "appointment" ? "Appointment date" : "Deferred until"}
                <input
                  type="date"
                  value={date}
                  min="2000-01-01"
                  max="2100-12-31"
                  onInput={(e) => setDate(e.currentTarget.value)}
                />
              </label>
            )}
            <label>
              Note
              <textarea value={note} maxLength={longestNote} rows={2} onInput={(e) => setNote(e.currentTarget.value)} />
            </label>
            <button type="submit" class="outreach-submit" disabled={busy}>
              Record
            </button>
            <p class="details-note" role="status">
              {saying}
            </p>
          </form>
        </>
      )}
    </section>
  );
}
