#pragma once
// One row of an imported panel in full: the patient, the row, the measure's
// verdict and the calculators on the record, as group, field and value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/measures/gap_row.h"
#include "tavrin/measures/value_sets.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::imported {

struct RowDetail {
  std::string group;        // patient, row, measure or calculator
  std::optional<int> item;  // the calculator's place in its list; none outside it
  std::string field;
  std::optional<std::string> value;  // none for a value the row does not have
};

std::vector<RowDetail> rowDetails(const record::RecordPanel& panel, const measures::GapRow& row, std::int32_t asOf);

// The row of that id as of the day, evaluated alone; nothing when the panel
// has no such row.
std::optional<measures::GapRow> findGapRow(const record::RecordPanel& panel, std::string_view rowId,
                                           const measures::ValueSetIndex& valueSets, std::int32_t asOf);

// "<label> <date> (<type>, <system> <code>, <source>)" of a fact the verdict
// names: its first coding's display, else its type; its end date, else its start.
std::string namedFactText(const record::RecordPanel& panel, const record::Fact& fact);

}  // namespace tavrin::imported
