/*
 * Checks how a text field becomes a seed: a whole number from 0 to 1000000000, with 0 for text
 * that is not a number.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tavrin/queue/seed.h"

namespace tavrin {
namespace {

struct SeedCase {
  std::optional<std::string> text;
  std::uint32_t seed;
};

TEST(SanitizeSeedTest, ReadsTheFieldLikeTheScriptDoes) {
  // Fractions are cut off and large values capped, so 2500000000 gives 1000000000. An infinite
  // value such as 1e400 gives 0, not the cap. Prefixed numbers are read without a sign only.
  const SeedCase cases[] = {
      {std::nullopt, 0},
      {"", 0},
      {"42", 42},
      {"42.9", 42},
      {"-7", 0},
      {"-0.4", 0},
      {"  12  ", 12},
      {"\t12\n", 12},
      {"\u00a012\u3000", 12},
      {"1e3", 1000},
      {"2500000000", 1000000000},
      {"1000000000", 1000000000},
      {"1e400", 0},
      {"Infinity", 0},
      {"0x10", 16},
      {"0X1f", 31},
      {"0o17", 15},
      {"0b101", 5},
      {"abc", 0},
      {"   ", 0},
      {"007", 7},
      {".5", 0},
      {"5.", 5},
      {"+8", 8},
      {"1e", 0},
      {"-0x10", 0},
      {"0x", 0},
      {"12abc", 0},
      {"infinity", 0},
      {"7.5", 7},
  };
  for (const SeedCase& c : cases) EXPECT_EQ(sanitizeSeed(c.text), c.seed) << (c.text ? *c.text : "(null)");
}

}  // namespace
}  // namespace tavrin
