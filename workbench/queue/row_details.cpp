/*
 * Flattens one queue row into a list of named text values, each tagged with a group and an item
 * number. Constant tables pair field names with reader functions; add walks a table over one
 * record, and addList repeats that for each element of a list. Groups that hang on optional data
 * (the why-due reasoning, the registry reason, the calculator drilldown) are left out whole when
 * it is absent. An absent field inside a present group still gives an entry, with no value.
 */
#include "tavrin/queue/row_details.h"

#include <array>

#include "tavrin/patients/patient.h"
#include "tavrin/risk/chart_calculators.h"
#include "tavrin/risk/number_text.h"

namespace tavrin {
namespace {

using Value = std::optional<std::string>;

// Copies the characters, so the value does not depend on what the view points into. An empty view
// gives an empty string, which is still a value and differs from having none.
Value text(std::string_view value) { return std::string(value); }
Value text(std::optional<std::string_view> value) { return value ? text(*value) : std::nullopt; }
Value text(const DateText& date) { return text(date.text()); }
Value integer(int value) { return std::to_string(value); }
Value integer(std::optional<int> value) { return value ? integer(*value) : std::nullopt; }
// Three outcomes: no value when unknown, otherwise "true" or "false". A known false is therefore
// not mistaken for a missing field.
Value flag(std::optional<bool> value) {
  if (!value) return std::nullopt;
  return *value ? "true" : "false";
}
// Value() rather than nullopt, because the two arms of the conditional need a common type.
Value number(std::optional<double> value) { return value ? formatNumber(*value) : Value(); }

// A field of a record of type R: its name and how its value is read.
template <typename R>
struct DetailField {
  // A view of a string literal in each table below, so it stays valid for the life of the program.
  std::string_view name;
  // A plain function pointer. The lambdas convert to it because they capture nothing, which also
  // lets the tables be constexpr.
  Value (*read)(const R&);
};

// N has to equal the number of initialisers. Too many do not compile, but too few leave trailing
// entries with an empty name and a null reader, which add would call.
template <typename R, std::size_t N>
using DetailFields = std::array<DetailField<R>, N>;

constexpr DetailFields<QueueRow, 8> patientFields{{
    {"patientId", [](const QueueRow& r) { return text(r.patientId()); }},
    {"patientName", [](const QueueRow& r) { return text(r.patientName()); }},
    {"mrn", [](const QueueRow& r) { return text(r.mrn()); }},
    {"age", [](const QueueRow& r) { return integer(r.age); }},
    {"sex", [](const QueueRow& r) { return text(sexText(r.sex)); }},
    {"department", [](const QueueRow& r) { return text(r.department()); }},
    {"pcpName", [](const QueueRow& r) { return text(r.pcpName()); }},
    {"lastEncounter", [](const QueueRow& r) { return text(r.lastEncounter); }},
}};

constexpr DetailFields<QueueRow, 8> siteFields{{
    {"siteCode", [](const QueueRow& r) { return text(r.siteCode()); }},
    {"siteLabel", [](const QueueRow& r) { return text(r.siteLabel()); }},
    {"guidelineRef", [](const QueueRow& r) { return text(r.guidelineRef()); }},
    {"uspstfGrade", [](const QueueRow& r) { return text(r.uspstfGrade()); }},
    {"uspstfYear", [](const QueueRow& r) { return integer(r.uspstfYear()); }},
    {"calculatorName", [](const QueueRow& r) { return text(r.calculatorName()); }},
    {"calculatorOrganization", [](const QueueRow& r) { return text(r.calculatorOrganization()); }},
    {"calculatorUrl", [](const QueueRow& r) { return text(r.calculatorUrl()); }},
}};

constexpr DetailFields<QueueRow, 4> statusFields{{
    {"status", [](const QueueRow& r) { return text(statusText(r.status)); }},
    {"priorityScore", [](const QueueRow& r) { return integer(r.priorityScore); }},
    {"dueBy", [](const QueueRow& r) { return text(r.dueBy); }},
    {"lastEvidenceOn", [](const QueueRow& r) { return text(r.lastEvidenceOn); }},
}};

constexpr DetailFields<QueueRow, 1> riskFields{{
    {"riskContext", [](const QueueRow& r) { return text(r.riskContext()); }},
}};

constexpr DetailFields<WhyDue, 2> whyDueFields{{
    {"narrative", [](const WhyDue& w) { return Value(w.narrative()); }},
    {"guidelineCitation", [](const WhyDue& w) { return text(w.guidelineCitation); }},
}};

// The list element is itself the record here, so a list of bare strings goes through the same
// table mechanism as a list of structures.
constexpr DetailFields<std::string_view, 1> criterionFields{{
    {"criterion", [](const std::string_view& c) { return text(c); }},
}};

constexpr DetailFields<EvidenceSource, 4> evidenceFields{{
    {"summary", [](const EvidenceSource& e) { return text(e.summary); }},
    {"confidence", [](const EvidenceSource& e) { return text(confidenceText(e.confidence)); }},
    {"loincCode", [](const EvidenceSource& e) { return text(e.loincCode); }},
    {"observedOn", [](const EvidenceSource& e) { return text(e.observedOn); }},
}};

constexpr DetailFields<QueueRow, 1> naReasonFields{{
    {"naRegistryReason", [](const QueueRow& r) { return text(r.naRegistryReason); }},
}};

constexpr DetailFields<CalculatorDrilldown, 11> drilldownFields{{
    {"modelLabel", [](const CalculatorDrilldown& d) { return text(d.modelLabel); }},
    {"organization", [](const CalculatorDrilldown& d) { return text(d.organization); }},
    {"calculatorId", [](const CalculatorDrilldown& d) { return text(d.calculatorId); }},
    {"version", [](const CalculatorDrilldown& d) { return text(d.version); }},
    {"lastValidated", [](const CalculatorDrilldown& d) { return text(d.lastValidated); }},
    {"licenseRequired", [](const CalculatorDrilldown& d) { return flag(d.licenseRequired); }},
    {"numericScore", [](const CalculatorDrilldown& d) { return number(d.numericScore); }},
    {"tierLabel", [](const CalculatorDrilldown& d) { return text(d.tierLabel); }},
    {"percentileNote", [](const CalculatorDrilldown& d) { return text(d.percentileNote); }},
    {"display", [](const CalculatorDrilldown& d) { return text(d.display); }},
    {"rationale", [](const CalculatorDrilldown& d) { return text(d.rationale); }},
}};

constexpr DetailFields<DrilldownInput, 2> drilldownInputFields{{
    {"label", [](const DrilldownInput& i) { return text(i.label); }},
    {"value", [](const DrilldownInput& i) { return text(i.value); }},
}};

constexpr DetailFields<std::string_view, 1> warningFields{{
    {"warning", [](const std::string_view& w) { return text(w); }},
}};

// Appends the fields in table order and does not skip absent values, so a group that is present
// shows the same names for each record.
template <typename R, std::size_t N>
void add(std::vector<RowDetail>& out, std::string_view group, int item, const DetailFields<R, N>& fields,
         const R& record) {
  for (const DetailField<R>& f : fields) out.push_back({group, item, f.name, f.read(record)});
}

// Lists may hold records or pointers to records; this pair of overloads lets addList treat both
// alike.
template <typename R>
const R& recordOf(const R& record) {
  return record;
}
// Overload resolution picks this one for pointers to const records. The pointer is dereferenced
// unchecked, so a list of pointers must hold no null.
template <typename R>
const R& recordOf(const R* record) {
  return *record;
}

// One entry per element of a list group, numbered from 0.
template <typename R, std::size_t N, typename List>
void addList(std::vector<RowDetail>& out, std::string_view group, const DetailFields<R, N>& fields, const List& list) {
  // All fields of one element share its number: two evidence sources give eight entries, four with
  // item 0 and then four with item 1. An empty list adds nothing at all.
  int item = 0;
  for (const auto& element : list) add(out, group, item++, fields, recordOf(element));
}

}  // namespace

std::vector<RowDetail> rowDetails(const QueueRow& row) {
  std::vector<RowDetail> out;
  // The four unconditional groups take 21 entries; whyDue adds 2, the registry reason 1 and the
  // drilldown 11. That is at most 35 outside the lists, leaving room for 29 list entries before
  // the vector grows. Longer results still work.
  out.reserve(64);
  // An item of -1 marks a group with a single record, as list elements count from 0.
  add(out, "patient", -1, patientFields, row);
  add(out, "site", -1, siteFields, row);
  add(out, "status", -1, statusFields, row);
  add(out, "risk", -1, riskFields, row);
  // The met criteria live inside the WhyDue object, so both groups appear or vanish together.
  if (const WhyDue* why = row.whyDue()) {
    add(out, "whyDue", -1, whyDueFields, *why);
    addList(out, "criteriaMet", criterionFields, why->criteriaMet);
  }
  addList(out, "evidence", evidenceFields, row.evidenceSources());
  if (row.naRegistryReason) add(out, "naRegistryReason", -1, naReasonFields, row);
  if (const CalculatorDrilldown* drill = row.calculatorDrilldown()) {
    add(out, "drilldown", -1, drilldownFields, *drill);
    addList(out, "drilldownInputs", drilldownInputFields, drill->inputs);
    addList(out, "drilldownWarnings", warningFields, drill->warnings);
  }
  return out;
}

}  // namespace tavrin
