#include "tavrin/imported/queue_csv.h"

#include <array>
#include <optional>
#include <string_view>

#include "tavrin/imported/row_fields.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/queue/queue_csv.h"

namespace tavrin::imported {
namespace {

// A row's fields, age and score as texts.
struct CsvRow {
  RowFields fields;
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

}  // namespace

std::string queueCsv(const record::RecordPanel& panel, std::span<const measures::GapRow* const> rows,
                     std::int32_t asOf) {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) out += ',';
    appendCsvField(out, columns[i].name);
  }
  out += "\r\n";
  for (const measures::GapRow* row : rows) {
    CsvRow r{rowFields(panel, *row), {}, {}};
    if (const std::optional<int> age = ageAt(panel.patients[row->patientIndex].birthDate, asOf))
      r.age = std::to_string(*age);
    r.priority = std::to_string(r.fields.priority);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) out += ',';
      appendCsvField(out, columns[i].read(r));
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace tavrin::imported
