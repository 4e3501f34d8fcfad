#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tavrin/rows/queue_row.h"

namespace tavrin {

// The criteria of one query; a criterion not in force removes nothing.
struct QueueFilter {
  std::string q;
  std::optional<std::string> status;
  std::optional<std::unordered_set<std::string>> driftAffectedRowIds;
  std::optional<std::string> dept;
  std::optional<std::string> site;
  std::optional<std::string> riskTier;
  bool uspstfGradeABOnly = false;
};

using RowList = std::vector<const QueueRow*>;

bool matchesRiskTier(int score, std::string_view tier);

// Trims white space at both ends and lower-cases, as the search box does.
std::string normalizeSearchText(std::string_view q);

RowList filterRows(std::span<const QueueRow> rows, const QueueFilter& filter);
RowList filterRows(std::span<const QueueRow* const> rows, const QueueFilter& filter);

// Priority order: score descending, then patient id ascending, then input order.
RowList sortByPriority(std::span<const QueueRow> rows);
RowList sortByPriority(std::span<const QueueRow* const> rows);

// Stable sort by priority score alone, highest first (a counting sort: scores
// are small integers). Rows given in patient order come out in priority order.
RowList orderByScore(std::span<const QueueRow* const> rows);

// Filters the ready actionable rows, or makes them from `rows` when none are given.
RowList actionableView(std::span<const QueueRow> rows, const QueueFilter& filter,
                       std::optional<std::span<const QueueRow* const>> ready = std::nullopt);

}  // namespace tavrin
