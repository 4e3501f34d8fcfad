import { useLayoutEffect, useRef } from "preact/hooks";
import { OutreachSection } from "./OutreachSection";
import type { FactSource, ImportedFact, ImportedRowDetails as Details } from "./panels";
import { statusChipColors, statusLabel } from "./status";

// "Observation.ndjson line 1234" or "bundle.json line 80, entry 3".
export const sourceText = (source: FactSource) =>
  `${source.file}${source.line ? ` line ${source.line}` : ""}${source.entry ? `, entry ${source.entry}` : ""}`;

const yesNo = (value: boolean | null) => (value === null ? "Unknown" : value ? "Yes" : "No");

function FactItem({ fact }: { fact: ImportedFact }) {
  const codes = fact.codings
    .map((c) => `${c.systemName ?? c.system} ${c.code}${c.display ? ` (${c.display})` : ""}`)
    .join("; ");
  return (
    <li class="details-fact">
      <div>{fact.text}</div>
      <div class="cell-detail">
        {`${fact.resourceType}/${fact.id}${fact.date ? ` · ${fact.date}` : ""}${fact.status ? ` · ${fact.status}` : ""}${fact.roles.length ? ` · ${fact.roles.join(", ")}` : ""}`}
      </div>
      {codes && <div class="cell-detail">{codes}</div>}
      <div class="cell-detail">{`Source: ${sourceText(fact.source)}`}</div>
    </li>
  );
}

// A row of an imported panel: the measure's verdict and why, the facts of the
// record behind it with where each came from, and the calculators that ran.
export function ImportedRowDetails({
  details,
  onClose,
  panelId,
  onOutreachChange,
  draft,
}: {
  details: Details;
  onClose: () => void;
  panelId: string;
  onOutreachChange: () => void; // a step was recorded or voided
  // The unsaved note: told as it is typed; asked about before the row is left.
  draft: { onDraftChange: (unsaved: boolean) => void; asking: boolean; onKeep: () => void; onDiscard: () => void };
}) {
  const heading = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => heading.current?.focus({ preventScroll: true }), [details.id]);
  const chip = statusChipColors(details.status);
  const verdict = details.verdict;
  return (
    <aside class="details-panel" aria-labelledby="details-title">
      <div class="details-header">
        <h2 id="details-title" class="details-title" tabIndex={-1} ref={heading}>
          {`${details.patient.name} · ${details.siteLabel}`}
        </h2>
        <button type="button" class="details-close" aria-label="Close details" onClick={onClose}>
          ×
        </button>
      </div>
      <section class="details-section" aria-label="Status">
        <h3 class="details-section-title">Status</h3>
        <dl class="details-fields">
          <dt>Status</dt>
          <dd>
            <span class={`chip ${chip.background} ${chip.text}`}>{statusLabel(details.status)}</span>
          </dd>
          <dt>As of</dt>
          <dd>{details.asOf}</dd>
          <dt>Why</dt>
          <dd>{details.reason}</dd>
          <dt>Due by</dt>
          <dd>{details.dueBy ?? "—"}</dd>
          <dt>Last completed</dt>
          <dd>{details.lastEvidenceOn ?? "—"}</dd>
          {details.evidence && (
            <>
              <dt>Evidence</dt>
              <dd>{details.evidence}</dd>
            </>
          )}
        </dl>
      </section>
      <OutreachSection
        key={`${panelId}:${details.id}`}
        logKey={panelId}
        rowId={details.id}
        patientName={details.patient.name}
        onLatestChange={onOutreachChange}
        onDraftChange={draft.onDraftChange}
        asking={draft.asking}
        onKeep={draft.onKeep}
        onDiscard={draft.onDiscard}
        logExport={false}
      />
      {verdict && (
        <section class="details-section" aria-label="Measure">
          <h3 class="details-section-title">Measure</h3>
          <dl class="details-fields">
            <dt>Measure</dt>
            <dd>{verdict.title}</dd>
            <dt>Period</dt>
            <dd>{`${verdict.period.start} – ${verdict.period.end}`}</dd>
            <dt>Initial population</dt>
            <dd>{yesNo(verdict.initialPopulation)}</dd>
            <dt>Denominator</dt>
            <dd>{yesNo(verdict.denominator)}</dd>
            <dt>Exclusion</dt>
            <dd>{yesNo(verdict.denominatorExclusion)}</dd>
            <dt>Numerator</dt>
            <dd>{yesNo(verdict.numerator)}</dd>
            <dt>Reason</dt>
            <dd>{verdict.reason}</dd>
            {verdict.unknownBecause && (
              <>
                <dt>Unknown because</dt>
                <dd>{verdict.unknownBecause}</dd>
              </>
            )}
            {verdict.note && (
              <>
                <dt>Worklist</dt>
                <dd>{verdict.note}</dd>
              </>
            )}
          </dl>
        </section>
      )}
      <section class="details-section" aria-label="Patient">
        <h3 class="details-section-title">Patient</h3>
        <dl class="details-fields">
          <dt>MRN</dt>
          <dd>{details.patient.mrn || "—"}</dd>
          <dt>Birth date</dt>
          <dd>{details.patient.birthDate ?? "—"}</dd>
          <dt>Sex</dt>
          <dd>{details.patient.sex || "—"}</dd>
          <dt>Clinician</dt>
          <dd>{details.patient.pcp ?? "—"}</dd>
          {details.patient.source && (
            <>
              <dt>Source</dt>
              <dd>{sourceText(details.patient.source)}</dd>
            </>
          )}
        </dl>
      </section>
      <section class="details-section" aria-label="Record">
        <h3 class="details-section-title">Record</h3>
        {details.facts.length === 0 ? (
          <p class="cell-detail">No fact of the record counts for this measure.</p>
        ) : (
          <ul class="details-facts">
            {details.facts.map((fact) => (
              <FactItem key={`${fact.resourceType}/${fact.id}`} fact={fact} />
            ))}
          </ul>
        )}
      </section>
      {details.calculators.length > 0 && (
        <section class="details-section" aria-label="Calculators">
          <h3 class="details-section-title">Calculators</h3>
          <dl class="details-fields">
            {details.calculators.map((c) => (
              <>
                <dt key={`${c.name}-t`}>{c.name}</dt>
                <dd key={`${c.name}-d`}>
                  {c.ran
                    ? (c.result ?? "—")
                    : `Not run: ${c.notRunBecause ?? (c.missing.length ? `missing ${c.missing.join(", ")}` : "no reason given")}`}
                </dd>
              </>
            ))}
          </dl>
        </section>
      )}
    </aside>
  );
}
