/*
 * Fills a 16-byte buffer from the kernel's random source and spells each byte as two hex digits,
 * high half first. The comparison folds all byte differences into one value before it answers.
 */
#include "bridge/bridge_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>

namespace tavrin::desktop {

std::optional<std::string> drawBridgeKey() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // A call may return fewer bytes than asked, so the loop asks again for the rest.
    ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key.push_back(digits[b >> 4]);
    key.push_back(digits[b & 15]);
  }
  return key;
}

bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace tavrin::desktop
