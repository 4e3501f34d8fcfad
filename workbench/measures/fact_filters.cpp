/*
 * Decides from a fact's status, intent, verification and category whether a measure may count it,
 * and whether its codings contain a given code. The predicates share one shape, so a search can
 * take any of them as its filter. Matching is exact and case-sensitive except for a procedure's
 * status. An empty status passes none of them, while an empty verification is accepted.
 */
#include "fact_filters.h"

#include <initializer_list>

namespace tavrin::measures {
namespace {

bool oneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed)
    if (value == a) return true;
  return false;
}

// CQL's string equivalence (~): letters compared without case.
bool equivalent(std::string_view a, std::string_view b) {
  // Unequal lengths settle it early and keep the loop's index inside both strings. "Completed"
  // equals "completed", but "complete" does not.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds only A to Z, whatever the locale; other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool resultAvailable(const Fact& f) { return oneOf(f.status, {"final", "amended", "corrected"}); }

// An active request whose intent is "plan" or "proposal" fails here, since only the listed kinds
// of order count.
bool anOrder(const Fact& f) {
  return oneOf(f.intent, {"order", "original-order", "reflex-order", "filler-order", "instance-order"});
}

}  // namespace

bool encounterPerformed(const Fact& f) { return f.status == "finished"; }
bool procedurePerformed(const Fact& f) { return equivalent(f.status, "completed"); }
bool assessmentPerformed(const Fact& f) { return resultAvailable(f); }
bool laboratoryTestPerformed(const Fact& f) { return resultAvailable(f); }
// A final report without the imaging category is rejected, even if its code is in the value set
// searched.
bool diagnosticStudyPerformed(const Fact& f) { return resultAvailable(f) && hasCoding(f.category, codes::imaging); }

bool verifiedCondition(const Fact& f) {
  // Values outside the list, such as "refuted" or "entered-in-error", exclude the condition.
  return f.verification.empty() || oneOf(f.verification, {"confirmed", "unconfirmed", "provisional", "differential"});
}

bool deviceOrderPersonalUse(const Fact& f) { return oneOf(f.status, {"active", "completed"}) && anOrder(f); }
bool interventionOrder(const Fact& f) { return oneOf(f.status, {"active", "completed"}) && anOrder(f); }
bool medicationActive(const Fact& f) { return f.status == "active" && anOrder(f); }
// Accepts "preliminary", which resultAvailable refuses, so the two lists can't be merged.
bool symptom(const Fact& f) { return oneOf(f.status, {"preliminary", "final", "amended", "corrected"}); }
bool smokingStatusRecorded(const Fact& f) { return f.status == "final"; }

bool hasCoding(std::span<const record::Coding> codings, const Code& code) {
  // System and code must match within the same coding, as the same code can mean something else in
  // another system. The display is ignored, and an empty list gives false.
  for (const record::Coding& c : codings)
    if (c.system == code.system && c.code == code.code) return true;
  return false;
}

bool hasCode(const Fact& f, const Code& code) { return hasCoding(f.code, code); }

}  // namespace tavrin::measures
