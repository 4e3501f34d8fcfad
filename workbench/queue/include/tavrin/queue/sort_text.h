#pragma once
#include <string>
#include <string_view>

namespace tavrin {

// A text as the queue's sort compares it: ASCII letters in lower case, and the
// Latin letters with diacritics (U+00C0–U+017F, Romanian Ș and Ț) as their base
// letters in lower case, ß as "ss", æ as "ae", œ as "oe", þ as "th", ĳ as "ij".
// Every other character stays as it is.
std::string sortFolded(std::string_view text);

// The sort's order of texts: folded first, then by bytes, so that texts which
// fold alike ("Élise", "Elise") still have one order.
bool sortTextLess(std::string_view a, std::string_view b);

}  // namespace tavrin
