/*
 * Checks that CallbackGuard::run turns an exception into a false return and a stored text instead
 * of letting it escape.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/callback_guard.h"

namespace tavrin::desktop {
namespace {

TEST(CallbackGuardTest, KeepsTheFirstFailureAndLetsNothingThrough) {
  CallbackGuard guard;
  int ran = 0;
  EXPECT_TRUE(guard.run([&] { ++ran; }));
  EXPECT_EQ(guard.failure(), std::nullopt);

  EXPECT_FALSE(guard.run([] { throw std::runtime_error("the system's secure random source failed"); }));
  // Neither this failure nor the int after it may replace the text already kept.
  EXPECT_FALSE(guard.run([] { throw std::logic_error("a later failure"); }));
  EXPECT_FALSE(guard.run([] { throw 7; }));
  EXPECT_EQ(guard.failure(), std::optional<std::string>("the system's secure random source failed"));

  // A kept failure does not stop later callbacks: ran goes from 1 to 2.
  EXPECT_TRUE(guard.run([&] { ++ran; }));
  EXPECT_EQ(ran, 2);
}

TEST(CallbackGuardTest, DescribesWhatIsNotAStandardException) {
  CallbackGuard guard;
  EXPECT_FALSE(guard.run([] { throw 7; }));
  EXPECT_EQ(guard.failure(), std::optional<std::string>("unknown error"));
}

}  // namespace
}  // namespace tavrin::desktop
