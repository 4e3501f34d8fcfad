#include "config/page_language.h"

namespace tavrin::desktop {

bool localeNamesNoLanguage(std::string_view locale) {
  // language[_territory][.codeset][@modifier]: only the language part says which.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  return language.empty() || language == "C" || language == "POSIX";
}

}  // namespace tavrin::desktop
