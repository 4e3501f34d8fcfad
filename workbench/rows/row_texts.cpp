// The texts of a row that are composed on first read, from the values and
// draws kept when the panel was built.
#include "tavrin/risk/chart_calculators.h"
#include "tavrin/rows/queue_row.h"
#include "tavrin/rows/row_narratives.h"

namespace tavrin {

std::string_view QueueRow::riskContext() const {
  if (!(composed_ & riskContextPart)) {
    if (riskContextReadsChart(*site, status)) {
      const Patient patient = synthesizePatient(patientIndex, seed);
      riskContext_ = composeRiskContext(*site, status, &patient, draws.skinEpisodes, seed, *arena);
    } else {
      riskContext_ = composeRiskContext(*site, status, nullptr, draws.skinEpisodes, seed, *arena);
    }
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
      whyDue_ = composeWhyDue(*site, synthesizePatient(patientIndex, seed), status, draws.packYears, *arena);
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
