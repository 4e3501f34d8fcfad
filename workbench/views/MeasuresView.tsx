import { useLayoutEffect, useState } from "preact/hooks";
import { formatCount } from "./format";
import { hostErrorText } from "./outreach";
import {
  exportMeasure,
  exportMeasuresSummary,
  panelMeasures,
  type MeasureSummary,
  type Population,
  type PopulationGroup,
} from "./panels";
import { TableHead } from "./TableHead";

const columns = [
  "Measure",
  "Initial population",
  "Denominator",
  "Exclusions",
  "Numerator",
  "Performance rate",
  "Open gaps",
  "Export",
];

const rateText = (rate: number | null) => (rate === null ? "—" : `${(rate * 100).toFixed(1)}%`);

// The four counts that lead to their patients, in the table's order, with
// the words the work queue uses for them.
const groups: { group: PopulationGroup; words: string }[] = [
  { group: "initialPopulation", words: "initial population" },
  { group: "denominator", words: "denominator" },
  { group: "denominatorExclusion", words: "denominator exclusions" },
  { group: "numerator", words: "numerator" },
];

export const populationWords = (group: PopulationGroup) => groups.find((g) => g.group === group)?.words ?? group;

// A population chosen from the view, with what the work queue says of it.
export interface ShownPopulation extends Population {
  title: string; // the measure's title
  siteCode: string; // the measure's site in the work queue
  count: number; // its patients, as the view counted them
}

// Each measure over an imported panel for a measurement period (the current
// year unless another is chosen), with its counts and open gaps. Each count
// leads to the work queue: a population's count to the rows of its patients,
// the open gaps to the measure's actionable rows.
export function MeasuresView({
  panelId,
  year,
  setYear,
  onOpenGaps,
  onShowPopulation,
}: {
  panelId: string;
  year: string; // "" for the year of the host's day, until the answer says it
  setYear: (year: string) => void;
  onOpenGaps: (siteCode: string) => void;
  onShowPopulation: (population: ShownPopulation) => void;
}) {
  const [answer, setAnswer] = useState<{
    period: { start: string; end: string };
    measures: MeasureSummary[];
    sexReading?: string | null;
  } | null>(null);
  const [said, setSaid] = useState("");
  // Asked as soon as the view is rendered, not after its first frame.
  useLayoutEffect(() => {
    let live = true;
    performance.mark("measures-start");
    panelMeasures(panelId, year).then(
      (found) => {
        if (!live) return;
        performance.measure("measures", "measures-start");
        setAnswer(found);
        setSaid("");
        if (year === "") setYear(found.period.start.slice(0, 4));
      },
      (error) => live && setSaid(hostErrorText(error)),
    );
    return () => {
      live = false;
    };
  }, [panelId, year]);

  const save = async (measure: string | null, format: "csv" | "fhir") => {
    try {
      const result =
        measure === null
          ? await exportMeasuresSummary(panelId, year)
          : await exportMeasure(panelId, measure, year, format);
      if (result.saved) setSaid(`Saved ${result.path ?? "the file"}.`);
    } catch (error) {
      setSaid(`Export failed: ${hostErrorText(error)}`);
    }
  };

  return (
    <div class="measures-view">
      <div class="queue-heading">
        <h1 class="view-title">Measures</h1>
        <p class="count-line">
          {answer ? `Measurement period ${answer.period.start} – ${answer.period.end}` : "Reading the measures…"}
        </p>
        {answer?.sexReading && <p class="count-line measures-note">{answer.sexReading}</p>}
      </div>
      <div class="filter-bar">
        <label class="measure-year">
          Year
          <input
            type="number"
            class="filter-control"
            min={1900}
            max={9999}
            value={year}
            onChange={(event) => {
              const text = event.currentTarget.value;
              if (/^\d{4}$/.test(text)) setYear(text);
            }}
          />
        </label>
        {answer && (
          <button type="button" class="export-button" onClick={() => save(null, "csv")}>
            Save summary (CSV)
          </button>
        )}
      </div>
      {answer && (
        <div class="card">
          <table class="table measures-table" role="table" aria-label="Measures">
            <TableHead columns={columns} />
            <tbody role="rowgroup">
              {answer.measures.map((m) => (
                <tr role="row" key={m.measure}>
                  <td role="cell">
                    <div class="cell-label">{m.title}</div>
                    <div class="cell-detail">{m.siteCode}</div>
                  </td>
                  {groups.map(({ group, words }) => (
                    <td role="cell" class="mono-cell" key={group}>
                      <button
                        type="button"
                        class="count-link"
                        aria-label={`${formatCount(m[group])} ${m[group] === 1 ? "patient" : "patients"} in the ${words} of ${m.title}: show in the work queue`}
                        onClick={() =>
                          onShowPopulation({
                            measure: m.measure,
                            group,
                            period: answer.period.start.slice(0, 4),
                            title: m.title,
                            siteCode: m.siteCode,
                            count: m[group],
                          })
                        }
                      >
                        {formatCount(m[group])}
                      </button>
                    </td>
                  ))}
                  <td role="cell" class="mono-cell">
                    {rateText(m.performanceRate)}
                  </td>
                  <td role="cell">
                    <button type="button" class="export-button" onClick={() => onOpenGaps(m.siteCode)}>
                      {`${formatCount(m.openGaps)} open`}
                    </button>
                  </td>
                  <td role="cell">
                    <button type="button" class="export-button" onClick={() => save(m.measure, "csv")}>
                      CSV
                    </button>{" "}
                    <button type="button" class="export-button" onClick={() => save(m.measure, "fhir")}>
                      MeasureReport
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      <p class="export-message" role="status">
        {said}
      </p>
    </div>
  );
}
