// Which locale names leave the page without a language of its own.
#include <gtest/gtest.h>

#include "config/page_language.h"

namespace tavrin::desktop {
namespace {

TEST(PageLanguageTest, TheCAndPosixLocalesNameNoLanguageWhateverTheirCodeset) {
  // The second value is true when the name is empty, or is exactly C or POSIX up to a '.' or '@'.
  // C@euro therefore counts, while ca and Cy_GB merely begin with the same letter, and c fails on
  // case.
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"C", true},
      {"POSIX", true},
      {"C.UTF-8", true},
      {"C.utf8", true},
      {"C.ISO-8859-1", true},
      {"POSIX.UTF-8", true},
      {"C@euro", true},
      {"en_US.UTF-8", false},
      {"en_US", false},
      {"en", false},
      {"de_DE@euro", false},
      {"ca_ES.UTF-8", false},
      {"ca", false},
      {"c", false},
      {"Cy_GB", false},
  };
  for (const auto& [locale, none] : cases) EXPECT_EQ(localeNamesNoLanguage(locale), none) << '"' << locale << '"';
  EXPECT_EQ(fallbackPageLanguage, "en-US");
}

}  // namespace
}  // namespace tavrin::desktop
