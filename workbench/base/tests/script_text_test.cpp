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

}  // namespace
}  // namespace tavrin
