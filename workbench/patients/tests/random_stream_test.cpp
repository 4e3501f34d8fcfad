/*
 * Checks the random stream against known raw outputs and their scaled values, and then its
 * arithmetic: how a seed and salt become a start value, how that value wraps at 2^32, and how
 * bounded integers relate to the fractional draws. Most tests open two streams from the same start
 * and advance them in step, because reading a value consumes it. Two further tests cover the date,
 * id and record number texts.
 */
#include "tavrin/patients/random_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tavrin/patients/identity.h"

namespace tavrin {
namespace {

// A power of two only shifts the exponent of a double, so dividing by it is exact and the draws
// can be compared without a tolerance.
constexpr double twoTo32 = 4294967296.0;

struct StreamCase {
  std::uint32_t seed;
  std::uint32_t salt;
  std::uint32_t start;  // (seed × 1000003 + salt) mod 2^32
  // The same three draws in two forms: k holds the raw integers and u holds k / 2^32.
  std::array<std::uint32_t, 3> k;
  std::array<double, 3> u;
};

class SeededStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(SeededStreamTest, FirstThreeDraws) {
  const StreamCase& c = GetParam();
  RandomStream bits = seededRandom(c.seed, c.salt);
  RandomStream draws = seededRandom(c.seed, c.salt);
  // The state is already one increment past the start before the first draw, and nextBits adds
  // another before it mixes.
  EXPECT_EQ(bits.state(), c.start + RandomStream::increment);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bits.nextBits(), c.k[i]) << "draw " << i;
    const double u = draws.next();
    EXPECT_EQ(u, c.u[i]) << "draw " << i;
    EXPECT_EQ(u, static_cast<double>(c.k[i]) / twoTo32) << "draw " << i;
  }
}

// The last seed's product 1000003000011111 exceeds 2^32 (and 2^31), so the start value
// only comes out right when the product is formed without narrowing.
INSTANTIATE_TEST_SUITE_P(Seeds, SeededStreamTest,
                         ::testing::Values(StreamCase{0,
                                                      11111,
                                                      11111,
                                                      {3886124254u, 1375817394u, 3727896025u},
                                                      {0.904808811377734, 0.32033244939520955, 0.8679684309754521}},
                                           StreamCase{42,
                                                      11111,
                                                      42011237,
                                                      {2250178175u, 3255842143u, 158264971u},
                                                      {0.5239104328211397, 0.7580598217900842, 0.03684893506579101}},
                                           StreamCase{1000000000,
                                                      11111,
                                                      1469516135u,
                                                      {1659765689u, 3401298864u, 2602211273u},
                                                      {0.3864443136844784, 0.7919266037642956, 0.6058745256159455}}));

TEST(RandomStreamTest, MakeRandomFromZero) {
  RandomStream r = makeRandom(0);
  EXPECT_EQ(r.state(), 1831565813u);
  EXPECT_EQ(r.next(), 0.0003297457005828619);
  // A stream constructed directly from that state gives the same first draw, 1416247 / 2^32 =
  // 0.00032974….
  EXPECT_EQ(RandomStream(1831565813u).nextBits(), 1416247u);
}

TEST(RandomStreamTest, StartValueIsTakenModulo2To32) {
  // The bit above the low 32 is cut off, which leaves 11111 as the start.
  RandomStream wrapped = makeRandom((std::uint64_t{1} << 32) + 11111);
  RandomStream plain = makeRandom(11111);
  RandomStream seedZero = seededRandom(0, 11111);  // seed 0 starts at the salt itself
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t k = plain.nextBits();
    EXPECT_EQ(wrapped.nextBits(), k);
    EXPECT_EQ(seedZero.nextBits(), k);
  }
}

// Streams opened for different purposes but with the same start value are the same stream.
TEST(RandomStreamTest, SameStartValueGivesSameSequence) {
  RandomStream a = seededRandom(1, 0);        // 1 × 1000003 + 0
  RandomStream b = seededRandom(0, 1000003);  // 0 × 1000003 + 1000003
  // Starts at 1000004, just one further than the other two.
  RandomStream c = seededRandom(1, 1);
  bool differs = false;
  for (int i = 0; i < 16; ++i) {
    const double u = a.next();
    EXPECT_EQ(b.next(), u);
    // Single draws of two streams may coincide, so one difference within 16 draws is enough.
    differs = differs || c.next() != u;
  }
  EXPECT_TRUE(differs);
}

// nextBelow(n) is the integer form of ⌊u × n⌋ and must agree with it for every draw.
TEST(RandomStreamTest, NextBelowEqualsFlooredScaledDraw) {
  // The largest bound is just under 2^21. Multiplied by a 32-bit k it stays below 2^53, so u × n
  // is exact in a double and the floor gives a fair reference.
  for (std::uint32_t n : {3u, 6u, 11u, 12u, 17u, 25u, 28u, 55u, 63u, 180u, 400u, (1u << 21) - 1}) {
    RandomStream ints = seededRandom(7, n);
    RandomStream doubles = seededRandom(7, n);
    for (int i = 0; i < 2000; ++i) {
      const int below = ints.nextBelow(n);
      const double u = doubles.next();
      ASSERT_EQ(below, static_cast<int>(std::floor(u * n))) << "n " << n << " draw " << i;
      // The largest k is 2^32 - 1, so u stays below 1 and nextBelow(n) ends at n - 1.
      ASSERT_LT(u, 1.0);
    }
  }
}

// The cases mix one-digit and two-digit months and days, so each field is seen both with and
// without its leading zero.
TEST(IdentityTest, IsoDatePadsMonthAndDay) {
  EXPECT_EQ(isoDate(1947, 11, 20), "1947-11-20");
  EXPECT_EQ(isoDate(2025, 3, 7), "2025-03-07");
  EXPECT_EQ(isoDate(2026, 12, 31), "2026-12-31");
  EXPECT_EQ(isoDate(2024, 1, 1), "2024-01-01");
  EXPECT_EQ(isoDate(2023, 10, 5), "2023-10-05");
}

TEST(IdentityTest, PatientIdAndRecordNumber) {
  // The indices sit where digits carry: 98 to 99 turns "p-0099" into "p-0100", and 999 fills all
  // four digits.
  const std::vector<std::tuple<int, std::string, std::string>> cases{
      {0, "p-0001", "300001"},  {8, "p-0009", "300009"},   {41, "p-0042", "300042"}, {98, "p-0099", "300099"},
      {99, "p-0100", "300100"}, {998, "p-0999", "300999"}, {999, "p-1000", "301000"}};
  for (const auto& [index, id, mrn] : cases) {
    EXPECT_EQ(patientIdFor(index), id);
    EXPECT_EQ(patientMrnFor(index), mrn);
  }
}

}  // namespace
}  // namespace tavrin
