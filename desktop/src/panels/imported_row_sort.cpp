#include "panels/imported_row_sort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "tavrin/imported/row_text.h"
#include "tavrin/queue/sort_text.h"

namespace tavrin::desktop {
namespace {

using measures::GapRow;

// A row's place under the sort: rows without a value last, then by the two values.
struct SortValue {
  bool empty = true;
  std::int64_t value = 0, second = 0;
};

SortValue dayValue(const std::optional<std::int32_t>& day) { return day ? SortValue{false, *day, 0} : SortValue{}; }

// Each text's rank in the sort's order of texts; an empty text has none.
std::vector<SortValue> textValues(const std::vector<std::string_view>& texts) {
  const std::vector<std::int64_t> ranks = sortTextRanks(texts);
  std::vector<SortValue> values(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!texts[i].empty()) values[i] = {false, ranks[i], 0};
  return values;
}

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

std::vector<SortValue> sortValues(const std::vector<const GapRow*>& rows, SortKey key, const LoadedPanel& panel,
                                  const OutreachSteps& steps) {
  std::vector<SortValue> values(rows.size());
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
      std::vector<const OutreachStep*> latest(rows.size(), nullptr);
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (const RowSteps* found = steps.find(panel.rowId(*rows[i])); found && found->latest)
          latest[i] = &*found->latest;
      const std::vector<StepSortPlace> places = latestStepPlaces(latest);
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (!places[i].empty) values[i] = {false, places[i].kindRank, places[i].day};
      break;
    }
    case SortKey::dueBy:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = dayValue(rows[i]->nextDueDay);
      break;
    case SortKey::lastEvidenceOn:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = dayValue(rows[i]->lastTestDay);
      break;
    case SortKey::daysOverdue:
      // Days past a due date the row has; none without one.
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->nextDueDay) values[i] = {false, rows[i]->daysOverdue, 0};
      break;
    default: {
      std::vector<std::string_view> texts;
      texts.reserve(rows.size());
      for (const GapRow* row : rows) texts.push_back(rowText(key, *row, panel.record()));
      values = textValues(texts);
      break;
    }
  }
  return values;
}

}  // namespace

std::optional<RowSort> importedRowSort(std::string_view text, std::string& error) {
  const std::optional<RowSort> sort = readRowSort(text);
  if (!sort) {
    error =
        "sort must be empty or one of patient, site, status, risk, priority, dueBy, lastEvidenceOn, "
        "daysOverdue, latestStep, pcp, department, with a '-' before it for the reverse";
    return std::nullopt;
  }
  return sort;
}

void sortImportedRows(std::vector<const GapRow*>& rows, RowSort sort, const LoadedPanel& panel,
                      const OutreachSteps& steps) {
  if (sort.key == SortKey::queue || rows.size() < 2) return;
  std::vector<SortValue> values = sortValues(rows, sort.key, panel, steps);
  if (sort.descending)
    for (SortValue& v : values) {
      v.value = -v.value;
      v.second = -v.second;
    }
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  // The position breaks ties, which keeps the sort stable.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const SortValue &x = values[a], &y = values[b];
    if (x.empty != y.empty) return y.empty;
    if (x.value != y.value) return x.value < y.value;
    if (x.second != y.second) return x.second < y.second;
    return a < b;
  });
  std::vector<const GapRow*> sorted;
  sorted.reserve(rows.size());
  for (std::uint32_t i : order) sorted.push_back(rows[i]);
  rows = std::move(sorted);
}

}  // namespace tavrin::desktop
