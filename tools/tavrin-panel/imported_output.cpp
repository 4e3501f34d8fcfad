#include "imported_output.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "gap_row_text.h"
#include "imported_panel.h"
#include "panel_json.h"
#include "tavrin/measures/fact_text.h"
#include "tavrin/measures/record_calculators.h"
#include "tavrin/measures/worklist.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/queue/roster.h"
#include "tavrin/record/fhir_date.h"
#include "text_output.h"

namespace tavrin {
namespace {

using measures::GapRow;

std::string dayOrEmpty(const std::optional<std::int32_t>& day) { return day ? record::dayText(*day) : ""; }

bool statusChosen(const std::string& choice, ScreeningStatus s) {
  if (choice == "all") return true;
  if (choice == "actionable") return isActionable(s);
  return choice == statusText(s);
}

struct Loaded {
  ImportedPanel imported;
  std::int32_t asOf = 0;
};

std::optional<Loaded> load(const CliCommand& c, std::ostream& err) {
  std::string error;
  auto imported = openImportedPanel(c.panelDb, c.valueSetsFile, error);
  if (!imported) {
    err << "tavrin-panel: " << error << '\n';
    return std::nullopt;
  }
  Loaded loaded{std::move(*imported), 0};
  loaded.asOf = c.asOf.empty() ? today() : *readDay(c.asOf);
  return loaded;
}

std::vector<const GapRow*> chosenRows(const CliCommand& c, const record::RecordPanel& panel,
                                      const std::vector<GapRow>& rows) {
  std::vector<const GapRow*> chosen;
  for (const GapRow& row : rows) {
    if (!statusChosen(c.status, row.status)) continue;
    if (c.site != "all" && c.site != measureSiteCode(row.measure)) continue;
    if (!patientMatches(panel.patients[row.patientIndex], c.search)) continue;
    chosen.push_back(&row);
  }
  return chosen;
}

struct RowFields {
  std::string id, patientId, name, mrn, sex, site, status, lastCompleted, nextDue, reason, evidence;
  int age, daysOverdue, priority;
};

RowFields fieldsOf(const record::RecordPanel& panel, const GapRow& row) {
  const record::PatientRecord& p = panel.patients[row.patientIndex];
  return {gapRowId(p, row.measure),
          p.id,
          displayName(p),
          p.mrn,
          std::string(1, p.sex),
          std::string(measureSiteCode(row.measure)),
          std::string(statusText(row.status)),
          dayOrEmpty(row.lastTestDay),
          dayOrEmpty(row.nextDueDay),
          row.reason,
          row.evidence,
          row.age,
          row.daysOverdue,
          row.priority};
}

Json rowJson(const RowFields& f) {
  return Json{{"id", f.id},
              {"patientId", f.patientId},
              {"name", f.name},
              {"mrn", f.mrn},
              {"age", f.age},
              {"sex", f.sex},
              {"site", f.site},
              {"status", f.status},
              {"lastCompleted", f.lastCompleted.empty() ? Json(nullptr) : Json(f.lastCompleted)},
              {"nextDue", f.nextDue.empty() ? Json(nullptr) : Json(f.nextDue)},
              {"daysOverdue", f.daysOverdue},
              {"priority", f.priority},
              {"reason", f.reason},
              {"evidence", f.evidence.empty() ? Json(nullptr) : Json(f.evidence)}};
}

}  // namespace

int writeImportedQueue(const CliCommand& c, std::ostream& out, std::ostream& err) {
  auto loaded = load(c, err);
  if (!loaded) return 1;
  const record::RecordPanel& panel = loaded->imported.panel;
  const std::vector<GapRow> rows = measures::worklistRows(panel, loaded->imported.valueSets, loaded->asOf);
  const std::vector<const GapRow*> chosen = chosenRows(c, panel, rows);
  const std::size_t cap = c.limit.value_or(c.format == OutputFormat::table ? 200 : chosen.size());
  const std::size_t count = std::min(cap, chosen.size());

  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (std::size_t i = 0; i < count; ++i) array.push_back(rowJson(fieldsOf(panel, *chosen[i])));
    out << dumpJson(array) << '\n';
    return 0;
  }
  if (c.format == OutputFormat::csv) {
    out << csvRecord({"id", "patientId", "name", "mrn", "age", "sex", "site", "status", "lastCompleted", "nextDue",
                      "daysOverdue", "priority", "reason", "evidence"});
    for (std::size_t i = 0; i < count; ++i) {
      const RowFields f = fieldsOf(panel, *chosen[i]);
      out << csvRecord({f.id, f.patientId, f.name, f.mrn, std::to_string(f.age), f.sex, f.site, f.status,
                        f.lastCompleted, f.nextDue, std::to_string(f.daysOverdue), std::to_string(f.priority), f.reason,
                        f.evidence});
    }
    return 0;
  }
  out << groupThousands(static_cast<long long>(panel.patients.size())) << " patients \u00b7 "
      << groupThousands(static_cast<long long>(chosen.size())) << " rows shown \u00b7 as of "
      << record::dayText(loaded->asOf) << "\n\n";
  if (chosen.empty()) {
    out << "No rows match your filters.\n";
    return 0;
  }
  std::vector<std::vector<std::string>> cells;
  for (std::size_t i = 0; i < count; ++i) {
    const RowFields f = fieldsOf(panel, *chosen[i]);
    cells.push_back({f.name + "  " + f.mrn + " \u00b7 " + std::to_string(f.age) + f.sex,
                     std::string(measureSiteLabel(chosen[i]->measure)) + "  " + f.site,
                     std::string(statusLabel(chosen[i]->status)), f.nextDue.empty() ? "\u2014" : f.nextDue,
                     f.lastCompleted.empty() ? "\u2014" : f.lastCompleted, f.reason});
  }
  out << textTable({"PATIENT", "SITE", "STATUS", "NEXT DUE", "LAST COMPLETED", "WHY"}, cells);
  if (count < chosen.size())
    out << "\nShowing first " << groupThousands(static_cast<long long>(count)) << " of "
        << groupThousands(static_cast<long long>(chosen.size())) << " rows.\n";
  return 0;
}

int writeImportedRoster(const CliCommand& c, std::ostream& out, std::ostream& err) {
  auto loaded = load(c, err);
  if (!loaded) return 1;
  const record::RecordPanel& panel = loaded->imported.panel;
  std::vector<const record::PatientRecord*> order;
  for (const auto& p : panel.patients) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto* a, const auto* b) { return nameLess(displayName(*a), displayName(*b)); });
  const auto ageOf = [&](const record::PatientRecord& p) -> std::string {
    const auto age = ageAt(p.birthDate, loaded->asOf);
    return age ? std::to_string(*age) : "";
  };
  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (const auto* p : order)
      array.push_back({{"patientId", p->id},
                       {"name", displayName(*p)},
                       {"mrn", p->mrn},
                       {"birthDate", p->birthDate.text},
                       {"age", ageOf(*p).empty() ? Json(nullptr) : Json(std::stoi(ageOf(*p)))},
                       {"sex", std::string(1, p->sex)},
                       {"dept", p->organization},
                       {"pcp", p->clinician}});
    out << dumpJson(array) << '\n';
  } else if (c.format == OutputFormat::csv) {
    out << csvRecord({"patientId", "name", "mrn", "age", "dept", "pcp"});
    for (const auto* p : order)
      out << csvRecord({p->id, displayName(*p), p->mrn, ageOf(*p), p->organization, p->clinician});
  } else {
    out << groupThousands(static_cast<long long>(order.size())) << " patients on the imported panel\n\n";
    std::vector<std::vector<std::string>> cells;
    for (const auto* p : order) cells.push_back({displayName(*p), p->mrn, ageOf(*p), p->organization, p->clinician});
    out << textTable({"NAME", "MRN", "AGE", "DEPARTMENT", "PCP"}, cells);
  }
  return 0;
}

}  // namespace tavrin

namespace tavrin {
namespace {

struct Detail {
  std::string group;
  std::string field;
  std::optional<std::string> value;
};

std::optional<std::string> optionalText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::string yesNo(bool b) { return b ? "true" : "false"; }

std::string factText(const record::RecordPanel& panel, const record::Fact& fact) {
  const std::string_view label = !fact.code.empty() && !fact.code.front().display.empty()
                                     ? std::string_view(fact.code.front().display)
                                     : measures::resourceTypeName(fact.type);
  const record::FhirDate& date = fact.when.end.present() ? fact.when.end : fact.when.start;
  return measures::factEvidence(panel, fact, label, date.present() ? date.text : "undated");
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

std::vector<Detail> rowDetailsOf(const record::RecordPanel& panel, const GapRow& row, std::int32_t asOf) {
  const record::PatientRecord& p = panel.patients[row.patientIndex];
  std::vector<Detail> d;
  d.push_back({"patient", "id", p.id});
  d.push_back({"patient", "name", displayName(p)});
  d.push_back({"patient", "mrn", optionalText(p.mrn)});
  d.push_back({"patient", "birthDate", optionalText(p.birthDate.text)});
  d.push_back({"patient", "age", std::to_string(row.age)});
  d.push_back({"patient", "sex", std::string(1, p.sex)});
  d.push_back({"patient", "pcp", optionalText(p.clinician)});
  d.push_back({"patient", "dept", optionalText(p.organization)});
  d.push_back({"patient", "source", measures::sourceText(panel, p.source)});
  d.push_back({"row", "id", gapRowId(p, row.measure)});
  d.push_back({"row", "site", std::string(measureSiteCode(row.measure))});
  d.push_back({"row", "asOf", record::dayText(asOf)});
  d.push_back({"row", "status", std::string(statusText(row.status))});
  d.push_back({"row", "reason", optionalText(row.reason)});
  d.push_back(
      {"row", "lastCompleted", row.lastTestDay ? std::optional(record::dayText(*row.lastTestDay)) : std::nullopt});
  d.push_back({"row", "nextDue", row.nextDueDay ? std::optional(record::dayText(*row.nextDueDay)) : std::nullopt});
  d.push_back({"row", "daysOverdue", std::to_string(row.daysOverdue)});
  d.push_back({"row", "priority", std::to_string(row.priority)});
  d.push_back({"row", "evidence", optionalText(row.evidence)});
  const measures::MeasureResult& m = row.result;
  d.push_back({"measure", "initialPopulation", yesNo(m.initialPopulation)});
  d.push_back({"measure", "denominator", yesNo(m.denominator)});
  d.push_back({"measure", "denominatorExclusion", yesNo(m.denominatorExclusion)});
  d.push_back({"measure", "numerator", yesNo(m.numerator)});
  d.push_back({"measure", "reason", optionalText(m.reason)});
  d.push_back({"measure", "numeratorFact", m.evidence ? std::optional(factText(panel, *m.evidence)) : std::nullopt});
  d.push_back({"measure", "exclusionFact", m.exclusion ? std::optional(factText(panel, *m.exclusion)) : std::nullopt});
  d.push_back({"measure", "unknownBecause", optionalText(m.unknownBecause)});
  for (const measures::RecordCalculation& calc : measures::recordCalculations(p, asOf)) {
    d.push_back({"calculator", "name", calc.name});
    d.push_back({"calculator", "result", optionalText(calc.result)});
    d.push_back({"calculator", "inputs", optionalText(joined(calc.inputs))});
    d.push_back({"calculator", "missing", optionalText(joined(calc.missing))});
  }
  return d;
}

}  // namespace

int writeImportedRow(const CliCommand& c, std::ostream& out, std::ostream& err) {
  auto loaded = load(c, err);
  if (!loaded) return 1;
  const record::RecordPanel& panel = loaded->imported.panel;
  // Only the asked row is evaluated: its patient and measure from the id.
  std::optional<GapRow> found;
  for (std::uint32_t i = 0; i < panel.patients.size() && !found; ++i)
    for (measures::MeasureId id : measures::allMeasures)
      if (gapRowId(panel.patients[i], id) == c.rowId) {
        found = measures::gapRow(panel, i, id, loaded->imported.valueSets, loaded->asOf);
        break;
      }
  if (!found) {
    err << "tavrin-panel: no row '" << c.rowId << "' in the imported panel\n";
    return 1;
  }
  const std::vector<Detail> details = rowDetailsOf(panel, *found, loaded->asOf);
  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (const Detail& d : details)
      array.push_back({{"group", d.group}, {"field", d.field}, {"value", d.value ? Json(*d.value) : Json(nullptr)}});
    out << dumpJson(array) << '\n';
    return 0;
  }
  std::vector<std::vector<std::string>> cells;
  for (const Detail& d : details) cells.push_back({d.group, d.field, d.value.value_or("null")});
  out << textTable({"GROUP", "FIELD", "VALUE"}, cells);
  return 0;
}

}  // namespace tavrin
