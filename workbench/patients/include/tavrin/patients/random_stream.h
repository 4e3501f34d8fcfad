#pragma once
#include <cstdint>

namespace tavrin {

// Mulberry32: one 32-bit state, draws of the form k / 2^32 in [0, 1).
class RandomStream {
 public:
  static constexpr std::uint32_t increment = 0x6D2B79F5u;  // 1831565813

  constexpr explicit RandomStream(std::uint32_t state) : state_(state) {}

  // The next raw 32-bit output k.
  constexpr std::uint32_t nextBits() {
    state_ += increment;
    std::uint32_t t = (state_ ^ (state_ >> 15)) * (state_ | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return t ^ (t >> 14);
  }

  // The next draw u = k / 2^32.
  constexpr double next() { return static_cast<double>(nextBits()) * (1.0 / 4294967296.0); }

  // floor(u * n) for the next draw, computed exactly in integers.
  constexpr int nextBelow(std::uint32_t n) {
    return static_cast<int>((static_cast<std::uint64_t>(nextBits()) * n) >> 32);
  }

  constexpr std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_;
};

// A stream whose state starts at (start + 1831565813) mod 2^32.
constexpr RandomStream makeRandom(std::uint64_t start) {
  return RandomStream(static_cast<std::uint32_t>(start) + RandomStream::increment);
}

// The stream of a panel seed (0 … 1e9) and a salt: start = (seed × 1000003 + salt) mod 2^32.
constexpr RandomStream seededRandom(std::uint32_t seed, std::uint32_t salt) {
  return makeRandom(static_cast<std::uint64_t>(seed) * 1000003u + salt);
}

}  // namespace tavrin
