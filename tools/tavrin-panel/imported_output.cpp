/*
 * Answers the queue, roster and row commands from a panel store, as JSON, CSV or a text table. The
 * queue goes through load, which brings the whole worklist; the roster and the single row go
 * through open, which brings the panel and value sets without it. Either way a failure puts the
 * reason on err and the command returns 1 before writing to out. Chosen rows and sorted patients
 * are held as pointers, so what was loaded must stay alive until the output is written.
 */
#include "imported_output.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>

#include "local_day.h"
#include "panel_json.h"
#include "tavrin/base/calendar_day.h"
#include "tavrin/imported/imported_panel.h"
#include "tavrin/imported/loaded_panel.h"
#include "tavrin/imported/queue_csv.h"
#include "tavrin/imported/row_choice.h"
#include "tavrin/imported/row_details.h"
#include "tavrin/imported/row_fields.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/measures/worklist.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/queue/roster.h"
#include "tavrin/record/fhir_date.h"
#include "text_output.h"

namespace tavrin {
namespace {

using imported::RowFields;
using measures::GapRow;

// The parsed date is dereferenced unchecked, so asOf must be empty or already known to parse when
// a command gets here.
std::int32_t asOfDay(const CliCommand& c) { return c.asOf.empty() ? today() : dayNumberOf(*parseDay(c.asOf)); }

// The panel's store read for a roster or one row, whose worklist is not needed whole.
std::optional<imported::ImportedPanel> open(const CliCommand& c, std::ostream& err) {
  std::string error;
  auto panel = imported::openImportedPanel(c.panelDb, c.valueSetsFile, error);
  if (!panel) err << "tavrin-panel: " << error << '\n';
  return panel;
}

// The panel as the window holds it: its worklist as of --as-of (else today).
std::shared_ptr<const imported::LoadedPanel> load(const CliCommand& c, std::ostream& err) {
  imported::PanelLoad load = imported::loadPanel(c.panelDb, c.panelDb, asOfDay(c), c.valueSetsFile);
  if (!load.panel) err << "tavrin-panel: " << load.error << '\n';
  // panel is a member of a local, which a plain return would copy. The result is null when loading
  // failed.
  return std::move(load.panel);
}

// An empty date or evidence text becomes null rather than "", so a reader has one form of absence
// to test for.
Json rowJson(const RowFields& f) {
  return Json{{"id", f.id},
              {"patientId", f.patientId},
              {"patientName", f.name},
              {"mrn", f.mrn},
              {"age", f.age},
              {"sex", f.sex},
              {"siteCode", f.site},
              {"status", f.status},
              {"lastEvidenceOn", f.lastEvidenceOn.empty() ? Json(nullptr) : Json(f.lastEvidenceOn)},
              {"dueBy", f.dueBy.empty() ? Json(nullptr) : Json(f.dueBy)},
              {"daysOverdue", f.daysOverdue},
              {"priorityScore", f.priority},
              {"riskContext", f.reason},
              {"evidence", f.evidence.empty() ? Json(nullptr) : Json(f.evidence)}};
}

}  // namespace

int writeImportedQueue(const CliCommand& c, std::ostream& out, std::ostream& err) {
  auto loaded = load(c, err);
  if (!loaded) return 1;
  const record::RecordPanel& panel = loaded->imported.panel;
  const std::vector<const GapRow*> chosen =
      imported::chosenRows(panel, loaded->rows, {c.search, c.status, c.site}, &*loaded->search);
  // An explicit limit holds for each format; without one the table stops at 200 rows while JSON
  // and CSV give all. With 350 rows chosen and no limit, count is 200 for the table and 350 for
  // the others. Taking the minimum also keeps count within what span's first() accepts below.
  const std::size_t cap = c.limit.value_or(c.format == OutputFormat::table ? 200 : chosen.size());
  const std::size_t count = std::min(cap, chosen.size());

  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (std::size_t i = 0; i < count; ++i) array.push_back(rowJson(imported::rowFields(panel, *chosen[i])));
    out << dumpJson(array) << '\n';
    return 0;
  }
  if (c.format == OutputFormat::csv) {
    // The window's export of the same choice, byte for byte.
    out << imported::queueCsv(panel, std::span(chosen).first(count), loaded->asOf);
    return 0;
  }
  // The row figure counts what the filters chose, before the cap; the closing line tells how many
  // of them are printed. The day comes from loaded, not from a second asOfDay call, which could
  // differ after midnight.
  out << groupThousands(static_cast<long long>(panel.patients.size())) << " patients \u00b7 "
      << groupThousands(static_cast<long long>(chosen.size())) << " rows shown \u00b7 as of "
      << record::dayText(loaded->asOf) << "\n\n";
  // Only the table says this in words; JSON has already returned with an empty array.
  if (chosen.empty()) {
    out << "No rows match your filters.\n";
    return 0;
  }
  std::vector<std::vector<std::string>> cells;
  for (std::size_t i = 0; i < count; ++i) {
    const RowFields f = imported::rowFields(panel, *chosen[i]);
    cells.push_back({f.name + "  " + f.mrn + " \u00b7 " + std::to_string(f.age) + f.sex,
                     std::string(imported::measureSiteLabel(chosen[i]->measure)) + "  " + f.site,
                     std::string(statusLabel(chosen[i]->status)), f.dueBy.empty() ? "\u2014" : f.dueBy,
                     f.lastEvidenceOn.empty() ? "\u2014" : f.lastEvidenceOn, f.reason});
  }
  out << textTable({"PATIENT", "SITE", "STATUS", "NEXT DUE", "LAST COMPLETED", "WHY"}, cells);
  if (count < chosen.size())
    out << "\nShowing first " << groupThousands(static_cast<long long>(count)) << " of "
        << groupThousands(static_cast<long long>(chosen.size())) << " rows.\n";
  return 0;
}

int writeImportedRoster(const CliCommand& c, std::ostream& out, std::ostream& err) {
  const auto opened = open(c, err);
  if (!opened) return 1;
  const record::RecordPanel& panel = opened->panel;
  // Taken once, so that all ages refer to the same day even if the clock passes midnight during
  // the run.
  const std::int32_t asOf = asOfDay(c);
  std::vector<const record::PatientRecord*> order;
  for (const auto& p : panel.patients) order.push_back(&p);
  // Sorting pointers leaves the panel's own order alone, and the stable sort keeps patients whose
  // names compare equal in that order, so the list comes out the same each time.
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    return nameLess(imported::displayName(*a), imported::displayName(*b));
  });
  // An unknown age is the empty string: CSV and table leave the cell blank, and JSON tests for it
  // before calling stoi, which throws on empty text.
  const auto ageOf = [&](const record::PatientRecord& p) -> std::string {
    const auto age = imported::ageAt(p.birthDate, asOf);
    return age ? std::to_string(*age) : "";
  };
  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (const auto* p : order)
      array.push_back({{"patientId", p->id},
                       {"name", imported::displayName(*p)},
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
      out << csvRecord({p->id, imported::displayName(*p), p->mrn, ageOf(*p), p->organization, p->clinician});
  } else {
    out << groupThousands(static_cast<long long>(order.size())) << " patients on the imported panel\n\n";
    std::vector<std::vector<std::string>> cells;
    for (const auto* p : order)
      cells.push_back({imported::displayName(*p), p->mrn, ageOf(*p), p->organization, p->clinician});
    out << textTable({"NAME", "MRN", "AGE", "DEPARTMENT", "PCP"}, cells);
  }
  return 0;
}

int writeImportedRow(const CliCommand& c, std::ostream& out, std::ostream& err) {
  const auto opened = open(c, err);
  if (!opened) return 1;
  const record::RecordPanel& panel = opened->panel;
  const std::int32_t asOf = asOfDay(c);
  const std::optional<GapRow> found = imported::findGapRow(panel, c.rowId, opened->valueSets, asOf);
  if (!found) {
    err << "tavrin-panel: no row '" << c.rowId << "' in the imported panel\n";
    return 1;
  }
  const std::vector<imported::RowDetail> details = imported::rowDetails(panel, *found, asOf);
  // JSON is the one special case here; other formats get the table.
  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (const imported::RowDetail& d : details)
      array.push_back({{"group", d.group}, {"field", d.field}, {"value", d.value ? Json(*d.value) : Json(nullptr)}});
    out << dumpJson(array) << '\n';
    return 0;
  }
  std::vector<std::vector<std::string>> cells;
  // A detail without a value prints the word null in the table, where JSON has a real null.
  for (const imported::RowDetail& d : details) cells.push_back({d.group, d.field, d.value.value_or("null")});
  out << textTable({"GROUP", "FIELD", "VALUE"}, cells);
  return 0;
}

}  // namespace tavrin
