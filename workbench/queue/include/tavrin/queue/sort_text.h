#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/registry/screening_status.h"

namespace tavrin {

// A text as the queue's sort compares it: ASCII letters in lower case, and the
// Latin letters with diacritics (U+00C0–U+017F, Romanian Ș and Ț) as their base
// letters in lower case, ß as "ss", æ as "ae", œ as "oe", þ as "th", ĳ as "ij".
// Every other character stays as it is.
std::string sortFolded(std::string_view text);

// The sort's order of texts: folded first, then by bytes, so that texts which
// fold alike ("Élise", "Elise") still have one order.
bool sortTextLess(std::string_view a, std::string_view b);

// Each text's rank in that order, equal texts sharing one. Rows share few
// distinct texts (a patient's name, a site's label), so each is folded once
// and only the distinct ones are sorted.
std::vector<std::int64_t> sortTextRanks(const std::vector<std::string_view>& texts);

// A status's place when a column of statuses sorts: overdue, due, unknown,
// ordered, satisfied, na.
std::int64_t statusSortRank(ScreeningStatus s);

}  // namespace tavrin
