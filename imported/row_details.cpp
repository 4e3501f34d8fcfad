/*
 * Lists everything known about one gap row as group, field and value entries, and finds such a row
 * again from its id. A caller with only an id uses findGapRow to evaluate that row and then
 * rowDetails to spell it out. A value that is absent is passed on as no value, so it stays
 * distinct from a text such as "false" or "0".
 */
#include "tavrin/imported/row_details.h"

#include "tavrin/imported/row_text.h"
#include "tavrin/measures/fact_text.h"
#include "tavrin/measures/record_calculators.h"
#include "tavrin/measures/worklist.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::imported {
namespace {

std::optional<std::string> optionalText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> optionalDay(const std::optional<std::int32_t>& day) {
  if (!day) return std::nullopt;
  return record::dayText(*day);
}

std::string yesNo(bool b) { return b ? "true" : "false"; }

// The separator goes in only once text has content: "a" and "b" give "a; b", and an empty list
// gives an empty text, which optionalText then turns into no value.
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

}  // namespace

// The label is the display of the first coding only; if that is empty, later codings are not tried
// and the resource type's name is used.
std::string namedFactText(const record::RecordPanel& panel, const record::Fact& fact) {
  const std::string_view label = !fact.code.empty() && !fact.code.front().display.empty()
                                     ? std::string_view(fact.code.front().display)
                                     : measures::resourceTypeName(fact.type);
  // The end date is preferred, so a fact lasting from March to May is dated May. Without an end
  // the start is used, then a time given as an age, and last "undated".
  const record::FhirDate& date = fact.when.end.present() ? fact.when.end : fact.when.start;
  return measures::factEvidence(panel, fact, label,
                                date.present()            ? date.text
                                : fact.when.age.present() ? measures::whenText(fact.when)
                                                          : "undated");
}

// The row's status, due day and days overdue are already computed, while asOf is printed and
// handed to the calculators. Pass the day the row was evaluated for, or the entries will speak of
// different days.
std::vector<RowDetail> rowDetails(const record::RecordPanel& panel, const measures::GapRow& row, std::int32_t asOf) {
  const record::PatientRecord& p = panel.patients[row.patientIndex];
  std::vector<RowDetail> d;
  // Only the calculator entries pass an item; the patient, row and measure groups occur once and
  // leave it unset.
  const auto add = [&](const char* group, const char* field, std::optional<std::string> value,
                       std::optional<int> item = std::nullopt) {
    d.push_back({group, item, field, std::move(value)});
  };
  add("patient", "id", p.id);
  add("patient", "name", displayName(p));
  add("patient", "mrn", optionalText(p.mrn));
  add("patient", "birthDate", optionalText(p.birthDate.text));
  add("patient", "age", std::to_string(row.age));
  add("patient", "sex", std::string(1, p.sex));
  add("patient", "sexExtension", optionalText(p.sexExtension));
  add("patient", "pcp", optionalText(p.clinician));
  add("patient", "dept", optionalText(p.organization));
  add("patient", "source", measures::sourceText(panel, p.source));
  add("row", "id", gapRowId(p, row.measure));
  add("row", "site", std::string(measureSiteCode(row.measure)));
  add("row", "asOf", record::dayText(asOf));
  add("row", "status", std::string(statusText(row.status)));
  add("row", "reason", optionalText(row.reason));
  add("row", "lastEvidenceOn", optionalDay(row.lastEvidenceOn));
  add("row", "dueBy", optionalDay(row.dueBy));
  add("row", "daysOverdue", std::to_string(row.daysOverdue));
  add("row", "priority", std::to_string(row.priority));
  add("row", "evidence", optionalText(row.evidence));
  // The measure entries show the raw result flags, whereas the row entries above show the status
  // and reason drawn up for the worklist.
  const measures::MeasureResult& m = row.result;
  add("measure", "initialPopulation", yesNo(m.initialPopulation));
  add("measure", "denominator", yesNo(m.denominator));
  add("measure", "denominatorExclusion", yesNo(m.denominatorExclusion));
  add("measure", "numerator", yesNo(m.numerator));
  add("measure", "reason", optionalText(m.reason));
  add("measure", "numeratorFact", m.evidence ? std::optional(namedFactText(panel, *m.evidence)) : std::nullopt);
  add("measure", "exclusionFact", m.exclusion ? std::optional(namedFactText(panel, *m.exclusion)) : std::nullopt);
  add("measure", "unknownBecause", optionalText(m.unknownBecause));
  add("measure", "note", optionalText(row.measureNote));
  // The four entries of one calculator share an item number, counted from 0, so a reader can put
  // them back together when several calculators report.
  int item = 0;
  for (const measures::RecordCalculation& calc : measures::recordCalculations(p, asOf)) {
    add("calculator", "name", calc.name, item);
    add("calculator", "result", optionalText(calc.result), item);
    add("calculator", "inputs", optionalText(joined(calc.inputs)), item);
    add("calculator", "missing", optionalText(joined(calc.missing)), item);
    ++item;
  }
  return d;
}

// Ids are built and compared whole rather than split at the hyphen, because a patient id may
// itself contain hyphens. The first match in panel order wins, and an unknown id gives no row
// after every patient and measure has been tried.
std::optional<measures::GapRow> findGapRow(const record::RecordPanel& panel, std::string_view rowId,
                                           const measures::ValueSetIndex& valueSets, std::int32_t asOf) {
  // Only the asked row is evaluated: its patient and measure from the id.
  for (std::uint32_t i = 0; i < panel.patients.size(); ++i)
    for (measures::MeasureId id : measures::allMeasures)
      if (gapRowId(panel.patients[i], id) == rowId) return measures::gapRow(panel, i, id, valueSets, asOf);
  return std::nullopt;
}

}  // namespace tavrin::imported
