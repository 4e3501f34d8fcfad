#pragma once
#include <string_view>

namespace tavrin::desktop {

// The language the page is given when the user's locale names none: the page
// then groups numbers and collates names as in English (United States).
inline constexpr std::string_view fallbackPageLanguage = "en-US";

// Whether a locale name (the first of the toolkit's language names) names no
// language: empty, or the C or POSIX locale with or without a codeset or
// modifier ("C", "POSIX", "C.UTF-8", "C.utf8", "POSIX@euro").
bool localeNamesNoLanguage(std::string_view locale);

}  // namespace tavrin::desktop
