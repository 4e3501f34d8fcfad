// How the log's free texts are measured, checked and shown on a terminal.
#include <gtest/gtest.h>

#include "tavrin/outreach/outreach_text.h"

namespace tavrin::outreach {
namespace {

TEST(OutreachTextTest, ShowsControlCharactersAsVisibleEscapes) {
  // The backslash is doubled so that a typed \n differs from an escaped line feed.
  const std::pair<std::string, std::string> cases[] = {
      {"plain text, «quoted» — fine", "plain text, «quoted» — fine"},
      {"line\nnext\tcolumn\rback", "line\\nnext\\tcolumn\\rback"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x85 \xc2\x9b \xc2\xa0", "c1 \\u0085 \\u009b \xc2\xa0"},
      {"back\\n slash", "back\\\\n slash"},
      {"not utf-8 \xff \x9b \xc3", "not utf-8 \\xff \\x9b \\xc3"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(withVisibleControls(text), shown) << text;
}

TEST(OutreachTextTest, MeasuresAndChecksUtf8) {
  EXPECT_EQ(codePoints(""), 0u);
  EXPECT_EQ(codePoints("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), 4u);
  // In order: a lone continuation byte, two overlong forms, a surrogate, a value above U+10FFFF
  // and a cut-off sequence.
  for (const char* bad : {"\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
    EXPECT_EQ(codePoints(bad), std::nullopt) << bad;
  EXPECT_FALSE(holdsRefusedControl("tab\tand line\nfeed \xc2\xa0"));
  EXPECT_TRUE(holdsRefusedControl("\xc2\x80"));
}

}  // namespace
}  // namespace tavrin::outreach
