#include "tavrin/base/script_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace tavrin {
namespace {

TEST(ScriptTextTest, StringToNumberKeepsNotANumberApartFromZero) {
  EXPECT_TRUE(std::isnan(stringToNumber("abc")));
  EXPECT_TRUE(std::isnan(stringToNumber("1 2")));
  EXPECT_EQ(stringToNumber(" "), 0.0);
  EXPECT_EQ(stringToNumber("-Infinity"), -INFINITY);
  EXPECT_EQ(stringToNumber("2.5e-1"), 0.25);
  // Integers past 2^53 round once, to the nearest double.
  EXPECT_EQ(stringToNumber("0x200000000000011"), 144115188075855904.0);  // 2^57 + 17 → 2^57 + 32
  EXPECT_EQ(stringToNumber("0b1111"), 15.0);
  EXPECT_EQ(stringToNumber("0o777"), 511.0);
}

TEST(ScriptTextTest, TrimRemovesScriptWhiteSpaceAndLineTerminatorsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {" \t\n\v\f\r a b \r\n", "a b"},
      {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\ufeffx\u00a0", "x"},
      {"\u200bx\u200b", "\u200bx\u200b"},  // zero-width space is not white space
      {"\u00e9", "\u00e9"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trimScriptWhiteSpace(text), trimmed) << text;
}

// Bytes that only look like the start of a white-space code point are text:
// the trim keeps them and the reading is not a number.
TEST(ScriptTextTest, MalformedSequencesAreNotWhiteSpace) {
  using namespace std::string_view_literals;
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\xe2\x80"
       "12"sv,
       "\xe2\x80"
       "12"sv},  // lead bytes before an ASCII digit
      {"\xe2\x80\x09"
       "7"sv,
       "\xe2\x80\x09"
       "7"sv},  // before a tab
      {"\xe2\x80\x7f"
       "7"sv,
       "\xe2\x80\x7f"
       "7"sv},
      {"\xe2\x80\x00"
       "7"sv,
       "\xe2\x80\x00"
       "7"sv},
      {"7\xe2\x80"sv, "7\xe2\x80"sv},  // cut short at the end
      {"\xe2\x80\x8b"
       "7"sv,
       "\xe2\x80\x8b"
       "7"sv},  // U+200B, just past the range
      {"\xe2\x80\x80"
       "7\xe2\x80\x8a"sv,
       "7"sv},  // U+2000 and U+200A, the range's ends
      {"\xc2"
       "7"sv,
       "\xc2"
       "7"sv},
      {"\xe3\x80"
       "7"sv,
       "\xe3\x80"
       "7"sv},
  };
  for (const auto& [text, trimmed] : cases) {
    EXPECT_EQ(trimScriptWhiteSpace(text), trimmed) << testing::PrintToString(text);
    const double number = stringToNumber(text);
    if (trimmed == "7") EXPECT_EQ(number, 7.0);
    else EXPECT_TRUE(std::isnan(number)) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace tavrin
