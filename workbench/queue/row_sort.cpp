/*
 * Orders queue rows by a chosen column. Each row is first reduced to a SortPlace, two integers and
 * an empty flag, so that a single comparison serves dates, numbers and text; text gets its
 * integers by ranking. sortRows asks sortPlaces for these, sortedOrder turns them into a
 * permutation of positions, and the row pointers are then copied out in that order. Places flagged
 * empty go last in both directions. readRowSort turns text such as a column name with a leading
 * minus into the sort to apply.
 */
#include "tavrin/queue/row_sort.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "tavrin/queue/panel_date.h"
#include "tavrin/queue/sort_text.h"
#include "tavrin/worklist/days_overdue.h"

namespace tavrin {
namespace {

// Counts days from 1970-01-01, so integers order as the dates do. Text that is missing or does not
// parse leaves the default place.
SortPlace dayPlace(std::optional<std::string_view> text) {
  const auto day = text ? parseDay(*text) : std::nullopt;
  if (!day) return {};
  return {false, day->time_since_epoch().count(), 0};
}

std::string_view rowText(SortKey key, const QueueRow& row) {
  switch (key) {
    case SortKey::patient: return row.patientName();
    case SortKey::site: return row.siteLabel();
    case SortKey::risk: return row.riskContext();
    case SortKey::pcp: return row.pcpName();
    case SortKey::department: return row.department();
    // A text key without a case here gives each row an empty text. textPlaces then leaves them all
    // at the default place, and sorting by that key changes nothing.
    default: return {};
  }
}

// The result lines up with rows by index, and an element that no branch assigns keeps its default
// place.
std::vector<SortPlace> sortPlaces(const RowList& rows, SortKey key, const OutreachSteps& steps) {
  std::vector<SortPlace> values(rows.size());
  switch (key) {
    case SortKey::queue: break;
    case SortKey::status:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = {false, statusSortRank(rows[i]->status), 0};
      break;
    case SortKey::priority:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = {false, rows[i]->priorityScore, 0};
      break;
    case SortKey::dueBy:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = dayPlace(rows[i]->dueBy.text());
      break;
    case SortKey::lastEvidenceOn:
      for (std::size_t i = 0; i < rows.size(); ++i) values[i] = dayPlace(rows[i]->lastEvidenceOn.text());
      break;
    case SortKey::daysOverdue: {
      // Lateness is measured from the panel's own date and not from the clock, so the same rows
      // sort the same way on another day.
      const std::chrono::sys_days asOf{syntheticPanelDate};
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (const auto due = rows[i]->dueBy.text())
          if (const auto days = daysOverdue(*due, asOf)) values[i] = {false, *days, 0};
      break;
    }
    case SortKey::latestStep: {
      // Null marks a row with no recorded step. The other pointers refer to steps held elsewhere,
      // so nothing is copied.
      std::vector<const OutreachStep*> latest(rows.size(), nullptr);
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (const RowSteps* found = steps.find(rows[i]->id); found && found->latest) latest[i] = &*found->latest;
      values = latestStepPlaces(latest);
      break;
    }
    default: {  // the text keys
      std::vector<std::string_view> texts(rows.size());
      for (std::size_t i = 0; i < rows.size(); ++i) texts[i] = rowText(key, *rows[i]);
      values = textPlaces(texts);
      break;
    }
  }
  return values;
}

// readRowSort maps position n in sortKeyNames to key value n + 1, since value 0 has no name. This
// compares only the last key with the number of names; their order has to be kept in step by hand.
static_assert(static_cast<std::size_t>(SortKey::department) == sortKeyNames.size(), "a name for each key, in order");

}  // namespace

// Equal texts share a rank and so tie, which leaves their order to the row positions. Empty texts
// are ranked too, but their rank is not used.
std::vector<SortPlace> textPlaces(const std::vector<std::string_view>& texts) {
  const std::vector<std::int64_t> ranks = sortTextRanks(texts);
  std::vector<SortPlace> places(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!texts[i].empty()) places[i] = {false, ranks[i], 0};
  return places;
}

std::vector<SortPlace> latestStepPlaces(std::span<const OutreachStep* const> latest) {
  // A missing step leaves an empty kind here, only to keep the indexes aligned; its rank is
  // skipped below.
  std::vector<std::string_view> kinds(latest.size());
  for (std::size_t i = 0; i < latest.size(); ++i)
    if (latest[i]) kinds[i] = latest[i]->kind;
  const std::vector<std::int64_t> ranks = sortTextRanks(kinds);
  std::vector<SortPlace> places(latest.size());
  for (std::size_t i = 0; i < latest.size(); ++i) {
    if (!latest[i]) continue;
    // A kind that takes no date sorts before the same kind with one.
    const auto day = parseDay(latest[i]->date);
    // Adding 1 keeps day 0, 1970-01-01, apart from the 0 that stands for no date.
    places[i] = {false, ranks[i], day ? day->time_since_epoch().count() + 1 : 0};
  }
  return places;
}

std::vector<std::uint32_t> sortedOrder(std::vector<SortPlace> places, bool descending) {
  if (descending)
    for (SortPlace& p : places) {
      // Negating the numbers, rather than reversing the finished order, keeps empty places last
      // and ties in their original order. Priorities 5, 9, 5 become -5, -9, -5 and give positions
      // 1, 0, 2; a reversed ascending sort would give 1, 2, 0.
      p.first = -p.first;
      p.second = -p.second;
    }
  std::vector<std::uint32_t> order(places.size());
  std::iota(order.begin(), order.end(), 0u);
  // The position breaks ties, which keeps the sort stable.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const SortPlace &x = places[a], &y = places[b];
    if (x.empty != y.empty) return y.empty;
    if (x.first != y.first) return x.first < y.first;
    if (x.second != y.second) return x.second < y.second;
    return a < b;
  });
  return order;
}

// Empty text is a valid request for the default sort, while an unknown name gives nullopt, so
// callers can tell the two apart.
std::optional<RowSort> readRowSort(std::string_view text) {
  if (text.empty()) return RowSort{};
  RowSort sort;
  if (text.front() == '-') {
    sort.descending = true;
    text.remove_prefix(1);
  }
  const auto at = std::find(sortKeyNames.begin(), sortKeyNames.end(), text);
  if (at == sortKeyNames.end()) return std::nullopt;
  sort.key = static_cast<SortKey>(1 + (at - sortKeyNames.begin()));
  return sort;
}

void sortRows(RowList& rows, RowSort sort, const OutreachSteps& steps) {
  // The queue key leaves the rows as they arrive, even when the sort is descending.
  if (sort.key == SortKey::queue || rows.size() < 2) return;
  RowList sorted;
  sorted.reserve(rows.size());
  for (std::uint32_t i : sortedOrder(sortPlaces(rows, sort.key, steps), sort.descending)) sorted.push_back(rows[i]);
  rows = std::move(sorted);
}

}  // namespace tavrin
