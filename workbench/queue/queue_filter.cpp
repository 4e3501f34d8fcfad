/*
 * Narrows and orders the rows of one seed without copying them: the lists hold pointers to the
 * caller's rows, which must outlive them. A row has to pass each criterion in force, and filtering
 * keeps the input order, so a sorted list stays sorted. Priority order comes either from a full
 * comparison sort or, for rows already in patient order, from a cheaper sort by score alone.
 */
#include "tavrin/queue/queue_filter.h"

#include <algorithm>
#include <array>

#include "row_ref.h"
#include "tavrin/base/ascii_case.h"
#include "tavrin/base/script_text.h"

namespace tavrin {
namespace {

// An absent criterion, an empty text and "all" mean the same: no restriction.
bool inForce(const std::optional<std::string>& criterion) {
  return criterion && !criterion->empty() && *criterion != "all";
}

// unsearched must stay 0, because the verdict array starts zero-filled.
constexpr std::uint8_t unsearched = 0, matched = 1, missed = 2;

bool patientMatches(const QueueRow& row, std::string_view needle) {
  return containsIgnoringAsciiCase(row.patientName(), needle) || row.mrn().find(needle) != std::string_view::npos ||
         containsIgnoringAsciiCase(row.patientId(), needle);
}

template <typename Rows>
RowList filterAny(const Rows& rows, const QueueFilter& f) {
  const std::string needle = normalizeSearchText(f.q);
  const bool searching = !needle.empty();
  // Indexed by patient index, which must lie below panelSize and mean the same patient in every
  // row given.
  std::array<std::uint8_t, panelSize> searchVerdict{};
  const bool byStatus = inForce(f.status);
  const bool drift = byStatus && *f.status == "driftAffected";
  const bool driftIds = drift && f.driftAffectedRowIds && !f.driftAffectedRowIds->empty();
  // Stays empty when the text names no status; the loop then drops each row instead of ignoring
  // the criterion.
  const std::optional<ScreeningStatus> wanted = byStatus ? statusFromText(*f.status) : std::nullopt;
  const bool byDept = inForce(f.dept), bySite = inForce(f.site), byTier = inForce(f.riskTier);

  RowList out;
  out.reserve(std::size(rows));
  for (const auto& item : rows) {
    const QueueRow& row = rowRef(item);
    if (searching) {
      // Name, id and record number belong to the patient, so each patient is searched once.
      std::uint8_t& verdict = searchVerdict[static_cast<std::size_t>(row.patientIndex)];
      if (verdict == unsearched) verdict = patientMatches(row, needle) ? matched : missed;
      if (verdict == missed) continue;
    }
    // A non-empty id set replaces the status comparison, so drift-affected rows pass whatever
    // their status.
    if (driftIds) {
      if (!f.driftAffectedRowIds->contains(std::string(row.id))) continue;
    } else if (byStatus && (!wanted || row.status != *wanted)) {
      continue;
    }
    if (byDept && row.department() != *f.dept) continue;
    if (bySite && row.siteCode() != *f.site) continue;
    if (byTier && !matchesRiskTier(row.priorityScore, *f.riskTier)) continue;
    if (f.uspstfGradeABOnly && !isGradeAorB(row.uspstfGrade())) continue;
    out.push_back(&row);
  }
  return out;
}

template <typename Rows>
RowList sortAny(const Rows& rows) {
  RowList out;
  out.reserve(std::size(rows));
  for (const auto& item : rows) out.push_back(&rowRef(item));
  // Patient ids are "p-" and four digits, so they collate as their patient indexes.
  std::stable_sort(out.begin(), out.end(), [](const QueueRow* a, const QueueRow* b) {
    // Scores 80, 80 and 91 for patients 5, 2 and 9 come out as patients 9, 2, 5.
    if (a->priorityScore != b->priorityScore) return a->priorityScore > b->priorityScore;
    return a->patientIndex < b->patientIndex;
  });
  return out;
}

}  // namespace

// The tiers meet without gaps: 80 is critical, 79 and 60 are high, 59 is standard. An unknown tier
// accepts any score.
bool matchesRiskTier(int score, std::string_view tier) {
  if (tier == "critical") return score >= 80;
  if (tier == "high") return score >= 60 && score < 80;
  if (tier == "standard") return score < 60;
  return true;
}

std::string normalizeSearchText(std::string_view q) {
  q = trimScriptWhiteSpace(q);
  const std::size_t end = q.size();
  std::string out;
  out.reserve(end);
  for (std::size_t i = 0; i < end; ++i) {
    const char c = q[i];
    // U+212A KELVIN SIGN is the one non-ASCII letter whose lower case is ASCII ("k").
    if (i + 2 < end && static_cast<unsigned char>(c) == 0xE2 && static_cast<unsigned char>(q[i + 1]) == 0x84 &&
        static_cast<unsigned char>(q[i + 2]) == 0xAA) {
      out += 'k';
      i += 2;
      continue;
    }
    // Other non-ASCII text keeps non-ASCII bytes when lower-cased, so it still
    // cannot match the ASCII fields; its exact lower case does not matter here.
    out += toLowerAscii(c);
  }
  return out;
}

RowList filterRows(std::span<const QueueRow> rows, const QueueFilter& filter) { return filterAny(rows, filter); }
RowList filterRows(std::span<const QueueRow* const> rows, const QueueFilter& filter) { return filterAny(rows, filter); }

RowList sortByPriority(std::span<const QueueRow> rows) { return sortAny(rows); }
RowList sortByPriority(std::span<const QueueRow* const> rows) { return sortAny(rows); }

// Scores must lie in 0 to 256, since 256 minus the score indexes the table and puts high scores
// first. For scores 70, 90, 70 the counts are 1 in slot 166 and 2 in slot 186.
RowList orderByScore(std::span<const QueueRow* const> rows) {
  constexpr std::size_t scores = 256;
  std::array<std::uint32_t, scores + 1> start{};
  for (const QueueRow* row : rows) ++start[scores - row->priorityScore];
  std::uint32_t total = 0;
  // Turns each count into the first output position of its score: slot 166 becomes 0 and slot 186
  // becomes 1.
  for (std::uint32_t& slot : start) {
    const std::uint32_t count = slot;
    slot = total;
    total += count;
  }
  RowList out(rows.size());
  // Each row takes its score's next position, so the 90 lands at 0 and the two 70s at 1 and 2 in
  // their given order.
  for (const QueueRow* row : rows) out[start[scores - row->priorityScore]++] = row;
  return out;
}

RowList actionableView(std::span<const QueueRow> rows, const QueueFilter& filter,
                       std::optional<std::span<const QueueRow* const>> ready) {
  // Ready rows are used as they stand: they must already be actionable and in priority order, and
  // `rows` is not read.
  if (ready) return filterRows(*ready, filter);
  RowList actionable;
  for (const QueueRow& row : rows)
    if (isActionable(row.status)) actionable.push_back(&row);
  return filterRows(sortByPriority(actionable), filter);
}

}  // namespace tavrin
