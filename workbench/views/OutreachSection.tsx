import { useEffect, useRef, useState } from "preact/hooks";
import {
  hostErrorText,
  latestStanding,
  outreachForRow,
  type OutreachEvent,
  type OutreachLog,
  type OutreachLogKey,
} from "./outreach";
import { OutreachForm } from "./OutreachForm";
import { OutreachHistory } from "./OutreachHistory";
import { OutreachLogExport } from "./OutreachLogExport";

export interface OutreachSectionProps {
  logKey: OutreachLogKey;
  rowId: string;
  patientName: string;
  // The row's newest entry standing (none once every entry is voided), for
  // the queue's line under the status chip.
  onLatestChange: (logKey: OutreachLogKey, rowId: string, latest: OutreachEvent | undefined) => void;
  onDraftChange: (unsaved: boolean) => void;
  asking: boolean; // the page asks whether to give up the unsaved note
  onKeep: () => void;
  onDiscard: () => void;
  logExport?: boolean; // offers the export of the whole log (the synthetic panels' log); default yes
}

// A row's outreach: the form to record the next step, the history newest
// first, and the export of the whole log. Drawn anew for each row.
export function OutreachSection(props: OutreachSectionProps) {
  const { logKey, rowId, onLatestChange } = props;
  const [log, setLog] = useState<OutreachLog | null>(null);
  const [events, setEvents] = useState<OutreachEvent[]>([]);
  // The events as last set, for answers that arrive after other changes.
  const latestEvents = useRef<OutreachEvent[]>([]);

  useEffect(() => {
    let current = true;
    outreachForRow(logKey, rowId).then(
      (answer) => {
        if (!current) return;
        setLog(answer.log);
        latestEvents.current = answer.events;
        setEvents(answer.events);
      },
      (error) => current && setLog({ available: false, reason: hostErrorText(error) }),
    );
    return () => {
      current = false;
    };
  }, [logKey, rowId]);

  const change = (update: (events: OutreachEvent[]) => OutreachEvent[]) => {
    const next = update(latestEvents.current);
    latestEvents.current = next;
    setEvents(next);
    onLatestChange(logKey, rowId, latestStanding(next));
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
          <OutreachForm
            logKey={logKey}
            rowId={rowId}
            patientName={props.patientName}
            onRecorded={(recorded) => change((shown) => [recorded, ...shown])}
            onDraftChange={props.onDraftChange}
            asking={props.asking}
            onKeep={props.onKeep}
            onDiscard={props.onDiscard}
          />
          <OutreachHistory
            logKey={logKey}
            rowId={rowId}
            events={events}
            onVoided={(voided) => change((shown) => shown.map((e) => (e.id === voided.id ? voided : e)))}
          />
          {props.logExport !== false && <OutreachLogExport />}
        </>
      )}
    </section>
  );
}
