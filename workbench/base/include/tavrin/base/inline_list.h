#pragma once
#include <array>
#include <cassert>
#include <cstddef>

namespace tavrin {

// A list of at most N values stored in place; the record types use it for
// their short lists so that building a patient or a row allocates nothing.
template <typename T, std::size_t N>
class InlineList {
 public:
  constexpr void push_back(const T& value) {
    assert(size_ < N);
    items_[size_++] = value;
  }
  constexpr std::size_t size() const { return size_; }
  static_assert(N < 256);
  constexpr bool empty() const { return size_ == 0; }
  constexpr const T& operator[](std::size_t i) const { return items_[i]; }
  constexpr T* begin() { return items_.data(); }
  constexpr T* end() { return items_.data() + size_; }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + size_; }

 private:
  std::array<T, N> items_{};
  unsigned char size_ = 0;
};

}  // namespace tavrin
