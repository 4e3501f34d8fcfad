/*
 * Pins down case folding that touches only the letters A to Z: the lowering itself, then the
 * contains, equal and less comparisons built on the same rule. Text outside ASCII has to match
 * byte for byte.
 */
#include "tavrin/base/ascii_case.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(AsciiCaseTest, FoldsAsciiLettersOnly) {
  EXPECT_EQ(toLowerAscii("Rivera, ANA \u00c9Z-09"), "rivera, ana \u00c9z-09");
  // The characters just before 'A' and just after 'Z', where a range test off by one would show.
  EXPECT_EQ(toLowerAscii('@'), '@');
  EXPECT_EQ(toLowerAscii('['), '[');
}

TEST(AsciiCaseTest, ContainsComparesLettersWithoutCase) {
  struct Case {
    std::string_view text, needle;
    bool found;
  } const cases[] = {
      {"LUNG CANCER \u2014 parent", "lung", true},
      {"Colorectal", "COLON", false},
      {"Colonic adenoma", "colon", true},
      {"abc", "", true},
      {"", "a", false},
      {"\u00c9cole", "\u00e9cole", false},  // non-ASCII letters are compared exactly
      {"[x]", "{X}", false},                // brackets are not letters
  };
  for (const Case& c : cases)
    EXPECT_EQ(containsIgnoringAsciiCase(c.text, c.needle), c.found) << c.text << " / " << c.needle;
}

TEST(AsciiCaseTest, EqualComparesLettersWithoutCaseAndLengthExactly) {
  EXPECT_TRUE(equalIgnoringAsciiCase("Content-Type", "content-TYPE"));
  // A text that is only a prefix of the other is not equal to it.
  EXPECT_FALSE(equalIgnoringAsciiCase("<html", "<html>"));
  EXPECT_FALSE(equalIgnoringAsciiCase("\u00c9", "\u00e9"));
}

TEST(AsciiCaseTest, OrdersWithoutCase) {
  EXPECT_TRUE(lessIgnoringAsciiCase("abc", "ABD"));
  // Neither text is less than the other, so a sort treats them as equivalent.
  EXPECT_FALSE(lessIgnoringAsciiCase("ABC", "abc"));
  EXPECT_FALSE(lessIgnoringAsciiCase("abc", "ABC"));
  EXPECT_TRUE(lessIgnoringAsciiCase("Zed", "zee"));
  EXPECT_TRUE(lessIgnoringAsciiCase("ab", "AB c"));
}

}  // namespace
}  // namespace tavrin
