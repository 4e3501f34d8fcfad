#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/url_validation.h"

namespace tavrin::desktop {
namespace {

TEST(UrlValidationTest, AcceptsOnlyMailtoTelAndWebAddressesWithContent) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org", true},
      {"http://ab", true},
      {"https://a", false},  // needs a character after the word characters
      {"https://ab", true},
      {"mailto:", false},
      {"tel:", false},
      {"mailto:ab", true},
      {"tel:12", true},
      {"tel:1", false},
      {"HTTPS://example.org", false},  // case-sensitive
      {"MAILTO:ab", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/relative/path", false},
      {"example.org", false},
      {" https://example.org", false},          // anchored at the start
      {"https://\u00e9t\u00e9.example", true},  // Unicode word characters
      {"https://-dash.example", false},
      {"https://ab\nc", true},  // one character after the word is enough
      {"https://a\n", false},
  };
  for (const auto& [address, accepted] : cases) EXPECT_EQ(matchesOpenPattern(address), accepted) << address;
  EXPECT_FALSE(matchesOpenPattern(std::string_view("https://ab\xff", 11)));  // not UTF-8
}

TEST(UrlValidationTest, OpenAddressProblemChecksEveryByteHandedOver) {
  using namespace std::string_literals;
  const std::string control(openControlCharacterFailure);
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"https://example.org", std::nullopt},
      {"mailto:ab", std::nullopt},
      {"https://\u00e9t\u00e9.example/\u00a0x", std::nullopt},  // U+00A0 is no control character
      {"https://a\0.evil.example"s, control},                   // the pattern passes, a C string stops at the NUL
      {"https://ab\0"s, control},
      {"\0https://ab"s, control},
      {"https://ab\ncd", control},
      {"https://ab\tcd", control},
      {"https://ab\x1f", control},
      {"https://ab\x7f", control},
      {"https://ab\u0085", control},  // C1 control, two bytes in UTF-8
      {"https://ab\u009f", control},
      {"file:///etc/passwd", openValidationFailure()},
      {"https://a", openValidationFailure()},
      {"", openValidationFailure()},
  };
  for (const auto& [address, problem] : cases) EXPECT_EQ(openAddressProblem(address), problem) << address;
}

TEST(UrlValidationTest, FailureTextNamesThePattern) {
  EXPECT_EQ(openValidationFailure(),
            "Scoped command argument at position 0 was found, but failed regex validation "
            "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+");
}

}  // namespace
}  // namespace tavrin::desktop
