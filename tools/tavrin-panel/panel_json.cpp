/*
 * Turns panel records into ordered JSON, and JSON into text. Converters for evidence, reasons and
 * calculator details feed the row converter, which panelJson calls for each row. The object type
 * keeps insertion order, so the order of the assignments is the order of the output, and moving a
 * line changes the document. Whether a missing value becomes null or loses its key is settled
 * field by field, and readers may depend on either.
 */
#include "panel_json.h"

#include "tavrin/risk/chart_calculators.h"

namespace tavrin {
namespace {

// For fields whose key must stay when the value is missing. Both arms are spelled as Json because
// the conditional needs one common type.
template <typename T>
Json nullable(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Passes the date's optional text to the template above, so a missing date is written as null.
Json nullable(const DateText& date) { return nullable(date.text()); }

Json toJson(const EvidenceSource& source) {
  Json j = Json::object();
  j["confidence"] = confidenceText(source.confidence);
  j["summary"] = source.summary;
  j["loincCode"] = nullable(source.loincCode);
  j["observedOn"] = nullable(source.observedOn);
  return j;
}

Json toJson(const WhyDue& why) {
  Json j = Json::object();
  j["narrative"] = why.narrative();
  // Made an array before the loop, so an empty list is written as [] and not as null, which a key
  // without a value would hold.
  j["criteriaMet"] = Json::array();
  for (std::string_view c : why.criteriaMet) j["criteriaMet"].push_back(c);
  j["guidelineCitation"] = why.guidelineCitation;
  return j;
}

Json toJson(const CalculatorDrilldown& d) {
  Json j = Json::object();
  j["calculatorId"] = d.calculatorId;
  j["version"] = d.version;
  j["lastValidated"] = d.lastValidated;
  // licenseRequired, numericScore and percentileNote lose their key when absent; they are never
  // written as null.
  if (d.licenseRequired) j["licenseRequired"] = *d.licenseRequired;
  j["modelLabel"] = d.modelLabel;
  j["organization"] = d.organization;
  j["inputs"] = Json::array();
  // The library reads a list of pairs that each begin with a string as an object, so every input
  // becomes one object with label and value.
  for (const DrilldownInput& input : d.inputs) j["inputs"].push_back({{"label", input.label}, {"value", input.value}});
  if (d.numericScore) j["numericScore"] = *d.numericScore;
  j["tierLabel"] = d.tierLabel;
  if (d.percentileNote) j["percentileNote"] = *d.percentileNote;
  j["rationale"] = d.rationale;
  j["warnings"] = Json::array();
  for (std::string_view w : d.warnings) j["warnings"].push_back(w);
  j["display"] = d.display;
  return j;
}

// The conversion to string_view lets one template serve lists of any element type that converts to
// it.
template <typename List>
Json textArray(const List& list) {
  Json out = Json::array();
  for (const auto& text : list) out.push_back(std::string_view(text));
  return out;
}

}  // namespace

Json toJson(const QueueRow& row) {
  Json j = Json::object();
  j["id"] = row.id;
  j["patientId"] = row.patientId();
  j["patientName"] = row.patientName();
  j["mrn"] = row.mrn();
  j["age"] = row.age;
  j["sex"] = sexText(row.sex);
  j["siteCode"] = row.siteCode();
  j["siteLabel"] = row.siteLabel();
  j["guidelineRef"] = row.guidelineRef();
  j["uspstfGrade"] = nullable(row.uspstfGrade());
  j["uspstfYear"] = nullable(row.uspstfYear());
  j["calculatorName"] = row.calculatorName();
  j["calculatorOrganization"] = row.calculatorOrganization();
  j["calculatorUrl"] = nullable(row.calculatorUrl());
  j["status"] = statusText(row.status);
  j["dueBy"] = nullable(row.dueBy);
  j["lastEvidenceOn"] = nullable(row.lastEvidenceOn);
  j["riskContext"] = row.riskContext();
  j["priorityScore"] = row.priorityScore;
  j["department"] = row.department();
  j["pcpName"] = row.pcpName();
  j["lastEncounter"] = nullable(row.lastEncounter);
  j["evidenceSources"] = Json::array();
  for (const EvidenceSource* source : row.evidenceSources()) j["evidenceSources"].push_back(toJson(*source));
  // These last three keys appear only when there is something to say, so their presence carries
  // meaning: a row that is not due can be told by the missing whyDue.
  if (row.whyDue()) j["whyDue"] = toJson(*row.whyDue());
  if (row.calculatorDrilldown()) j["calculatorDrilldown"] = toJson(*row.calculatorDrilldown());
  if (row.naRegistryReason) j["naRegistryReason"] = *row.naRegistryReason;
  return j;
}

Json toJson(const Patient& p) {
  const ChartRecord& c = p.ehr;
  Json ehr = Json::object();
  ehr["smokingStatus"] = c.smokingStatus;
  ehr["packYears"] = nullable(c.packYears);
  ehr["yearsSinceQuit"] = nullable(c.yearsSinceQuit);
  ehr["alcoholUse"] = c.alcoholUse;
  ehr["bmi"] = c.bmi;
  ehr["familyCancerHistory"] = textArray(c.familyCancerHistory);
  ehr["personalRiskNotes"] = textArray(c.personalRiskNotes);
  ehr["geneticTestingNote"] = nullable(c.geneticTestingNote);
  ehr["comorbidities"] = textArray(c.comorbidities);
  // Without labs the key is left out, unlike packYears and the other nullable fields above.
  if (c.hepaticLabs) {
    ehr["hepaticLabs"] = {{"astUPerL", c.hepaticLabs->astUPerL},
                          {"altUPerL", c.hepaticLabs->altUPerL},
                          {"platelets10e9PerL", c.hepaticLabs->platelets10e9PerL}};
  }
  Json j = Json::object();
  j["id"] = p.id;
  j["givenName"] = p.givenName;
  j["familyName"] = p.familyName;
  j["mrn"] = p.mrn;
  j["birthDate"] = p.birthDate;
  j["age"] = p.age;
  j["sex"] = sexText(p.sex);
  j["pcpName"] = p.pcpName;
  // Added last, so the nested chart follows the patient's own fields.
  j["ehr"] = std::move(ehr);
  return j;
}

Json toJson(const RosterEntry& e) {
  Json j = Json::object();
  j["patientId"] = e.patientId;
  j["name"] = e.name;
  j["mrn"] = e.mrn;
  j["age"] = e.age;
  j["dept"] = e.dept;
  j["pcp"] = e.pcp;
  return j;
}

Json statsJson(const StatusCounts& stats) {
  // Starting from an object makes an empty list of counts come out as {} and not null. The keys
  // follow the order of stats.
  Json j = Json::object();
  for (const StatusCount& s : stats) j[std::string(statusText(s.status))] = s.count;
  return j;
}

Json panelJson(const Panel& panel) {
  Json j = Json::object();
  j["seed"] = panel.seed;
  Json rows = Json::array();
  for (const QueueRow& row : panel.allRows) rows.push_back(toJson(row));
  j["allRows"] = std::move(rows);
  Json ids = Json::array();
  // Actionable rows are written as ids only and keep an order of their own: for seed 0 the first
  // is p-0009-BREAST, while allRows begins with p-0001-BREAST.
  for (const QueueRow* row : panel.actionableRows) ids.push_back(row->id);
  j["actionableRowIds"] = std::move(ids);
  j["stats"] = statsJson(panel.stats);
  return j;
}

// The replace handler puts U+FFFD where bytes are not valid UTF-8; the library's default handler
// would throw and lose the whole document over one bad name.
std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace tavrin
