#pragma once
// Sorting an imported panel's shown rows by a column, as the work queue sorts
// a seed's: the same key names, stable, rows without a value last either way.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/measures/gap_row.h"
#include "tavrin/queue/row_sort.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::desktop {

// The sort a text names ("", KEY or -KEY, KEY one of the queue's sort keys
// but latestStep, which reads outreach steps); otherwise the complaint.
std::optional<RowSort> importedRowSort(std::string_view text, std::string& error);

// Sorts rows given in queue order: texts as sortTextLess orders them, days and
// numbers by value, statuses overdue, due, unknown, ordered, satisfied, na.
// `nameRank` holds each patient's place in that order of their names.
void sortImportedRows(std::vector<const measures::GapRow*>& rows, RowSort sort, const record::RecordPanel& panel,
                      std::span<const std::uint32_t> nameRank);

}  // namespace tavrin::desktop
