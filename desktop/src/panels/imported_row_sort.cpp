/*
 * Turns a column's values into one SortPlace per row, then reorders the row pointers by them. A
 * sort text is read by importedRowSort first; sortImportedRows takes the resulting key and
 * direction, has sortPlaces build the places and sortedOrder turn them into row indexes. A place
 * stands at the same index as its row, so the list must not change between those steps.
 */
#include "panels/imported_row_sort.h"

#include <cstdint>

#include "tavrin/imported/row_text.h"
#include "tavrin/queue/sort_text.h"

namespace tavrin::desktop {
namespace {

using measures::GapRow;

// An absent day gives the default SortPlace, the mark of a row without a value; day 0 is still a
// value.
SortPlace dayPlace(const std::optional<std::int32_t>& day) { return day ? SortPlace{false, *day, 0} : SortPlace{}; }

// Returns a view, not a copy, so the rows and the record must stay in place until textPlaces has
// used it.
std::string_view rowText(SortKey key, const GapRow& row, const record::RecordPanel& panel) {
  const record::PatientRecord& p = panel.patients[row.patientIndex];
  switch (key) {
    case SortKey::site: return imported::measureSiteLabel(row.measure);
    case SortKey::risk: return row.reason;
    case SortKey::pcp: return p.clinician;
    case SortKey::department: return p.organization;
    default: return {};
  }
}

std::vector<SortPlace> sortPlaces(const std::vector<const GapRow*>& rows, SortKey key, const LoadedPanel& panel,
                                  const OutreachSteps& steps) {
  std::vector<SortPlace> values(rows.size());
  switch (key) {
    case SortKey::patient:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = {false, panel.nameRank[rows[i]->patientIndex], 0};
      break;
    case SortKey::status:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = {false, statusSortRank(rows[i]->status), 0};
      break;
    case SortKey::priority:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = {false, rows[i]->priority, 0};
      break;
    case SortKey::latestStep: {
      // Null stands for a row without steps or without a latest one. The others point into
      // `steps`, which must not change before latestStepPlaces has run.
      std::vector<const OutreachStep*> latest(rows.size(), nullptr);
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (const RowSteps* found = steps.find(panel.rowId(*rows[i])); found && found->latest)
          latest[i] = &*found->latest;
      values = latestStepPlaces(latest);
      break;
    }
    case SortKey::dueBy:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = dayPlace(rows[i]->dueBy);
      break;
    case SortKey::lastEvidenceOn:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = dayPlace(rows[i]->lastEvidenceOn);
      break;
    case SortKey::daysOverdue:
      // Days past a due date the row has; none without one.
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->dueBy) values[i] = {false, rows[i]->daysOverdue, 0};
      break;
    // The text columns: site, risk, pcp and department.
    default: {
      std::vector<std::string_view> texts;
      texts.reserve(rows.size());
      for (const GapRow* row : rows) texts.push_back(rowText(key, *row, panel.record()));
      values = textPlaces(texts);
      break;
    }
  }
  return values;
}

}  // namespace

std::optional<RowSort> importedRowSort(std::string_view text, BridgeError& error) {
  const std::optional<RowSort> sort = readRowSort(text);
  if (!sort) {
    error = {ErrorCode::badArgument, "sort",
             "sort must be empty or one of patient, site, status, risk, priority, dueBy, lastEvidenceOn, "
             "daysOverdue, latestStep, pcp, department, with a '-' before it for the reverse"};
    return std::nullopt;
  }
  return sort;
}

void sortImportedRows(std::vector<const GapRow*>& rows, RowSort sort, const LoadedPanel& panel,
                      const OutreachSteps& steps) {
  // The rows already come in queue order, so that key leaves them alone, even when descending is
  // set.
  if (sort.key == SortKey::queue || rows.size() < 2) return;
  std::vector<const GapRow*> sorted;
  sorted.reserve(rows.size());
  // Each i is an index into the old order, so `rows` is replaced only at the end: A, B, C with the
  // order 2, 0, 1 becomes C, A, B.
  for (std::uint32_t i : sortedOrder(sortPlaces(rows, sort.key, panel, steps), sort.descending))
    sorted.push_back(rows[i]);
  rows = std::move(sorted);
}

}  // namespace tavrin::desktop
