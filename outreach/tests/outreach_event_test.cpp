// Which outreach events are refused before anything is written, and why.
#include <gtest/gtest.h>

#include "tavrin/outreach/outreach_event.h"

namespace tavrin::outreach {
namespace {

const RowExists rowsOfSeed7 = [](std::uint32_t seed, std::string_view id) {
  return seed == 7 && (id == "p-0001-BREAST" || id == "p-0002-LUNG");
};

TEST(OutreachEventTest, RefusesWhatCannotBeRecordedWithItsReason) {
  const NewOutreachEvent valid{7, "p-0001-BREAST", "scheduled", "2027-02-28", "booked by phone"};
  EXPECT_EQ(outreachEventProblem(valid, rowsOfSeed7), std::nullopt);

  struct Case {
    const char* what;
    NewOutreachEvent event;
    const char* problem;  // the start of the reason
  };
  const std::string longNote(1001, 'x');
  const Case cases[] = {
      {"seed with a fraction", {7.5, "p-0001-BREAST", "note", {}, ""}, "the seed must be a whole number"},
      {"seed past the limit", {1e9 + 1, "p-0001-BREAST", "note", {}, ""}, "the seed must be a whole number"},
      {"negative seed", {-1, "p-0001-BREAST", "note", {}, ""}, "the seed must be a whole number"},
      {"kind not in the list", {7, "p-0001-BREAST", "emailed", {}, ""}, "unknown outreach kind"},
      {"kind in capitals", {7, "p-0001-BREAST", "NOTE", {}, ""}, "unknown outreach kind"},
      {"date on a kind without one", {7, "p-0001-BREAST", "contacted", "2027-01-01", ""}, "only scheduled and"},
      {"29 February of a common year", {7, "p-0001-BREAST", "deferred", "2027-02-29", ""}, "the date must be"},
      {"month 13", {7, "p-0001-BREAST", "deferred", "2027-13-01", ""}, "the date must be"},
      {"year before 2000", {7, "p-0001-BREAST", "deferred", "1999-12-31", ""}, "the date must be"},
      {"date not zero-padded", {7, "p-0001-BREAST", "deferred", "2027-1-01", ""}, "the date must be"},
      {"note of 1001 characters", {7, "p-0001-BREAST", "note", {}, longNote}, "the note must be at most 1000"},
      {"note not UTF-8", {7, "p-0001-BREAST", "note", {}, "caf\xe9"}, "the note must be valid UTF-8"},
      {"note with a surrogate", {7, "p-0001-BREAST", "note", {}, "\xed\xa0\x80"}, "the note must be valid UTF-8"},
      {"note with NUL", {7, "p-0001-BREAST", "note", {}, std::string("a\0b", 3)}, "the note must not hold a NUL"},
      {"row of another seed", {8, "p-0001-BREAST", "note", {}, ""}, "the panel of seed 8 has no row 'p-0001-BREAST'"},
      {"unknown row", {7, "p-0003-SKIN", "note", {}, ""}, "the panel of seed 7 has no row 'p-0003-SKIN'"},
      {"row id not UTF-8", {7, "p-\xff", "note", {}, ""}, "the panel of seed 7 has no such row"},
  };
  for (const Case& c : cases) {
    const auto problem = outreachEventProblem(c.event, rowsOfSeed7);
    ASSERT_TRUE(problem) << c.what;
    EXPECT_TRUE(problem->starts_with(c.problem)) << c.what << ": " << *problem;
  }

  // The limits themselves are accepted: 1000 characters of several bytes each, the last day of 2100.
  std::string wideNote;
  for (int i = 0; i < 1000; ++i) wideNote += "\u00e9";
  EXPECT_EQ(outreachEventProblem({7, "p-0002-LUNG", "deferred", "2100-12-31", wideNote}, rowsOfSeed7), std::nullopt);
  EXPECT_EQ(outreachEventProblem({7, "p-0002-LUNG", "deferred", "2024-02-29", ""}, rowsOfSeed7), std::nullopt);
}

}  // namespace
}  // namespace tavrin::outreach
