// The texts of a row that are composed on first read, from the values and
// draws kept when the panel was built.
#include "tavrin/risk/chart_calculators.h"
#include "tavrin/rows/queue_row.h"
#include "tavrin/rows/row_narratives.h"

namespace tavrin {
namespace {

// The row's patient synthesised again; the chart, the costly part, only when the text reads it.
Patient patientOf(const QueueRow& row, bool readsChart) {
  return readsChart ? synthesizePatient(row.patientIndex, row.seed)
                    : synthesizePatientWithoutChart(row.patientIndex, row.seed);
}

}  // namespace

std::string_view QueueRow::riskContext() const {
  if (!(composed_ & riskContextPart)) {
    const bool readsChart = riskContextReadsChart(*site, status);
    const Patient patient = patientOf(*this, readsChart);
    riskContext_ = composeRiskContext(*site, status, readsChart ? &patient : nullptr, draws.skinEpisodes, seed, *arena);
    composed_ |= riskContextPart;
  }
  return riskContext_;
}

InlineList<const EvidenceSource*, 4> QueueRow::evidenceSources() const {
  if (!(composed_ & evidencePart)) {
    evidence_ = composeEvidenceSources(*site, status, lastEvidenceOn, draws.evidence, *arena);
    composed_ |= evidencePart;
  }
  return evidence_;
}

const WhyDue* QueueRow::whyDue() const {
  if (!(composed_ & whyDuePart)) {
    if (isActionable(status))
      whyDue_ = composeWhyDue(*site, patientOf(*this, drawsReadChart(*site)), status, draws.packYears, *arena);
    composed_ |= whyDuePart;
  }
  return whyDue_;
}

const CalculatorDrilldown* QueueRow::calculatorDrilldown() const {
  if (!(composed_ & drilldownPart)) {
    if (isActionable(status) && calculatorsFor(site->code))
      drilldown_ = buildDrilldown(*site, synthesizePatient(patientIndex, seed), status, seed, *arena);
    composed_ |= drilldownPart;
  }
  return drilldown_;
}

}  // namespace tavrin
