#include "tavrin/queue/shown_row_fields.h"

#include "tavrin/patients/patient.h"

namespace tavrin {
namespace {

using Kind = ShownRowField::Kind;

constexpr ShownRowField text(std::string_view name, std::string_view (*read)(const QueueRow&)) {
  return {name, Kind::text, read, nullptr};
}
constexpr ShownRowField integer(std::string_view name, int (*read)(const QueueRow&)) {
  return {name, Kind::integer, nullptr, read};
}

}  // namespace

const std::array<ShownRowField, 10> shownRowFields{{
    text("id", [](const QueueRow& r) { return r.id; }),
    text("patientName", [](const QueueRow& r) { return r.patientName(); }),
    text("mrn", [](const QueueRow& r) { return r.mrn(); }),
    integer("age", [](const QueueRow& r) { return int{r.age}; }),
    text("sex", [](const QueueRow& r) { return sexText(r.sex); }),
    text("siteCode", [](const QueueRow& r) { return r.siteCode(); }),
    text("siteLabel", [](const QueueRow& r) { return r.siteLabel(); }),
    text("status", [](const QueueRow& r) { return statusText(r.status); }),
    text("riskContext", [](const QueueRow& r) { return r.riskContext(); }),
    integer("priorityScore", [](const QueueRow& r) { return int{r.priorityScore}; }),
}};

}  // namespace tavrin
