/*
 * Builds the full JSON account of one worklist row. panelRow finds the row by its id, takes the
 * patient from the same panel's record, and puts together the patient, the verdict, the facts
 * behind it, the calculators and the detail records, with small helpers shaping each part. Nothing
 * is stored or changed: the verdict's flags come from the result already kept in the row, while
 * age and calculators are worked out as of the panel's day. Empty texts and absent days become
 * null through textOrNull and dayOrNull, so a reader can tell "no value" from a value.
 */
#include "panels/panel_row_json.h"

#include <optional>
#include <string>
#include <vector>

#include "tavrin/imported/measure_report.h"
#include "tavrin/imported/row_details.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/measures/fact_text.h"
#include "tavrin/measures/record_calculators.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;
using measures::GapRow;

// An empty text counts as no value, so a field passed through here cannot reach the reader as "".
Json textOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }
Json dayOrNull(const std::optional<std::int32_t>& day) { return day ? Json(record::dayText(*day)) : Json(nullptr); }

Json sourceJson(const record::RecordPanel& panel, const record::Source& source) {
  // A file index beyond the panel's list gives a null file instead of reading past the end; line
  // and entry are still told.
  return {{"file", source.file < panel.files.size() ? Json(panel.files[source.file]) : Json(nullptr)},
          {"line", source.line},
          {"entry", source.entry}};
}

Json codingsJson(const std::vector<record::Coding>& codings) {
  // Made an array at the start because a default Json with nothing pushed to it would be written
  // as null, not [].
  Json list = Json::array();
  for (const record::Coding& c : codings)
    list.push_back({{"system", c.system},
                    {"systemName", measures::codeSystemName(c.system)},
                    {"code", c.code},
                    {"display", textOrNull(c.display)}});
  return list;
}

Json factJson(const record::RecordPanel& panel, const record::Fact& fact, const std::vector<std::string>& roles) {
  // The end of the fact's time is preferred and the start is used only without one: a stay from 3
  // to 7 March is dated 7 March. With neither, the date below is null.
  const record::FhirDate& date = fact.when.end.present() ? fact.when.end : fact.when.start;
  return {{"roles", roles},
          {"resourceType", measures::resourceTypeName(fact.type)},
          {"id", fact.id},
          {"status", textOrNull(fact.status)},
          {"date", date.present() ? Json(date.text) : Json(nullptr)},
          {"codings", codingsJson(fact.code)},
          {"source", sourceJson(panel, fact.source)},
          {"text", imported::namedFactText(panel, fact)}};
}

// The facts the verdict and the row name, each once, in the order named.
Json namedFacts(const record::RecordPanel& panel, const GapRow& row) {
  // A vector and not a map, so the facts keep the order in which they were first named; with three
  // roles at most, the search through it stays short.
  std::vector<std::pair<const record::Fact*, std::vector<std::string>>> named;
  const auto name = [&](const record::Fact* fact, const char* role) {
    if (!fact) return;
    // Facts are matched by address, not by content: a test that is both the numerator's evidence
    // and the last test becomes one entry with the roles numerator and lastTest, while two equal
    // facts held apart stay two entries.
    for (auto& [known, roles] : named)
      if (known == fact) {
        roles.emplace_back(role);
        return;
      }
    named.push_back({fact, {role}});
  };
  // The order of these calls sets the order of the facts and of the roles within each; a null
  // pointer is passed over.
  name(row.result.evidence, "numerator");
  name(row.result.exclusion, "exclusion");
  name(row.lastTest, "lastTest");
  Json list = Json::array();
  for (const auto& [fact, roles] : named) list.push_back(factJson(panel, *fact, roles));
  return list;
}

// "a, b and c"
std::string listText(const std::vector<std::string>& items) {
  std::string text;
  // The test for the last item comes after the one for the first, so a single item has nothing
  // before it and two items give "a and b" with no comma.
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// Why a calculator gave no result: the inputs the record lacks, or that it
// reads inputs no record carries as coded facts.
std::string notRunText(const measures::RecordCalculation& calc) {
  // Tested first because `missing` reads differently here: it lists inputs that records do not
  // carry as coded facts, not gaps in this patient's record.
  if (!calc.runsOnRecord)
    return "not run on a record: it reads inputs a record does not carry as coded facts (" + listText(calc.missing) +
           ")";
  // Without this, an empty list would end the sentence below after "lacks".
  if (calc.missing.empty()) return "not run";
  return "the record lacks " + listText(calc.missing);
}

Json calculatorsJson(const record::PatientRecord& patient, std::int32_t asOf) {
  Json list = Json::array();
  for (const measures::RecordCalculation& calc : measures::recordCalculations(patient, asOf)) {
    // An empty result text is the one sign that a calculator did not run; `ran`, `result` and
    // `notRunBecause` all follow from it and so cannot disagree.
    const bool ran = !calc.result.empty();
    list.push_back({{"name", calc.name},
                    {"ran", ran},
                    {"result", textOrNull(calc.result)},
                    {"inputs", calc.inputs},
                    {"missing", calc.missing},
                    {"notRunBecause", ran ? Json(nullptr) : Json(notRunText(calc))}});
  }
  return list;
}

// An absent item or value becomes null, but one that is present and empty stays "", unlike the
// fields that go through textOrNull.
Json detailsJson(const std::vector<imported::RowDetail>& details) {
  Json list = Json::array();
  for (const imported::RowDetail& d : details)
    list.push_back({{"group", d.group},
                    {"item", d.item ? Json(*d.item) : Json(nullptr)},
                    {"field", d.field},
                    {"value", d.value ? Json(*d.value) : Json(nullptr)}});
  return list;
}

}  // namespace

PanelReply panelRow(const LoadedPanel& panel, const Json& args) {
  const std::optional<std::string> rowId = textArgument(args, "rowId");
  if (!rowId) return panelRefusal(ErrorCode::badArgument, "rowId", "rowId must be a text");
  const GapRow* row = panel.row(*rowId);
  if (!row) return panelRefusal(ErrorCode::notFound, "rowId", "the panel has no row '" + *rowId + "'");
  const record::RecordPanel& record = panel.record();
  // patientIndex counts into this panel's own list of patients, so the row and the record must
  // come from the same loaded panel.
  const record::PatientRecord& p = record.patients[row->patientIndex];
  const std::optional<int> age = imported::ageAt(p.birthDate, panel.asOf);
  const imported::Populations pop = imported::reported(row->result);
  // This gives only the dates shown with the verdict: a worklist day of 2024-05-10 yields
  // 2024-01-01 to 2024-12-31. The verdict itself is not worked out again here.
  const measures::MeasurePeriod period = measures::MeasurePeriod::calendarYear(record::yearMonthDay(panel.asOf).year);

  // Sex is made a one-letter text because a bare character would go into the JSON as a number.
  Json patient{{"patientId", p.id},
               {"name", imported::displayName(p)},
               {"mrn", textOrNull(p.mrn)},
               {"birthDate", textOrNull(p.birthDate.text)},
               {"age", age ? Json(*age) : Json(nullptr)},
               {"sex", std::string(1, p.sex)},
               {"pcp", textOrNull(p.clinician)},
               {"dept", textOrNull(p.organization)},
               {"source", sourceJson(record, p.source)}};
  Json verdict{{"title", imported::canonicalOf(row->measure).title},
               {"period", {{"start", record::dayText(period.firstDay)}, {"end", record::dayText(period.lastDay)}}},
               {"initialPopulation", pop.initialPopulation},
               {"denominator", pop.denominator},
               {"denominatorExclusion", pop.exclusion},
               {"numerator", pop.numerator},
               {"reason", row->result.reason},
               {"unknownBecause", textOrNull(row->result.unknownBecause)},
               {"note", textOrNull(row->measureNote)}};
  // daysOverdue is sent only when the row has a due date; otherwise it is null, so that its number
  // is not taken for a real count.
  return {true,
          {{"id", *rowId},
           {"patientId", p.id},
           {"measure", measures::measureName(row->measure)},
           {"siteCode", imported::measureSiteCode(row->measure)},
           {"siteLabel", imported::measureSiteLabel(row->measure)},
           {"asOf", record::dayText(panel.asOf)},
           {"status", statusText(row->status)},
           {"reason", row->reason},
           {"evidence", textOrNull(row->evidence)},
           {"dueBy", dayOrNull(row->dueBy)},
           {"lastEvidenceOn", dayOrNull(row->lastEvidenceOn)},
           {"daysOverdue", row->dueBy ? Json(row->daysOverdue) : Json(nullptr)},
           {"priorityScore", row->priority},
           {"patient", std::move(patient)},
           {"verdict", std::move(verdict)},
           {"facts", namedFacts(record, *row)},
           {"calculators", calculatorsJson(p, panel.asOf)},
           {"details", detailsJson(imported::rowDetails(record, *row, panel.asOf))}}};
}

}  // namespace tavrin::desktop
