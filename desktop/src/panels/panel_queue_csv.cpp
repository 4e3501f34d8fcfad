#include "panels/panel_queue_csv.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "panels/panel_row_choice.h"
#include "tavrin/imported/row_fields.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/record/fhir_date.h"

namespace tavrin::desktop {
namespace {

// A row's fields as panel_rows gives them, age and score as texts.
struct CsvRow {
  imported::RowFields fields;
  std::string age, priority;
};

struct Column {
  std::string_view name;
  const std::string& (*read)(const CsvRow&);
};

// The seed queue's CSV columns, in its order.
constexpr std::array<Column, 10> columns{{
    {"id", [](const CsvRow& r) -> const std::string& { return r.fields.id; }},
    {"patientName", [](const CsvRow& r) -> const std::string& { return r.fields.name; }},
    {"mrn", [](const CsvRow& r) -> const std::string& { return r.fields.mrn; }},
    {"age", [](const CsvRow& r) -> const std::string& { return r.age; }},
    {"sex", [](const CsvRow& r) -> const std::string& { return r.fields.sex; }},
    {"siteCode", [](const CsvRow& r) -> const std::string& { return r.fields.site; }},
    {"siteLabel", [](const CsvRow& r) -> const std::string& { return r.fields.siteLabel; }},
    {"status", [](const CsvRow& r) -> const std::string& { return r.fields.status; }},
    {"riskContext", [](const CsvRow& r) -> const std::string& { return r.fields.reason; }},
    {"priorityScore", [](const CsvRow& r) -> const std::string& { return r.priority; }},
}};

CsvRow csvRow(const LoadedPanel& panel, const measures::GapRow& row) {
  CsvRow r{imported::rowFields(panel.record(), row), {}, {}};
  const std::optional<int> age = imported::ageAt(panel.record().patients[row.patientIndex].birthDate, panel.asOf);
  if (age) r.age = std::to_string(*age);
  r.priority = std::to_string(r.fields.priority);
  return r;
}

}  // namespace

PanelFile panelQueueCsv(const LoadedPanel& panel, const nlohmann::json& args, const PanelSteps& steps) {
  PanelFile made;
  const ChosenRows chosen = chooseRows(panel, args, steps);
  if (!chosen.error.empty()) {
    made.error = chosen.error;
    return made;
  }
  std::string& out = made.bytes;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) out += ',';
    appendCsvField(out, columns[i].name);
  }
  out += "\r\n";
  for (const measures::GapRow* row : chosen.rows) {
    const CsvRow r = csvRow(panel, *row);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) out += ',';
      appendCsvField(out, columns[i].read(r));
    }
    out += "\r\n";
  }
  made.suggestedName =
      "tavrin-queue-imported-" + chosen.status + "-" + chosen.site + "-" + record::dayText(panel.asOf) + ".csv";
  return made;
}

}  // namespace tavrin::desktop
