/*
 * Checks and draws panel ids: half as many random bytes as the id has digits, each written as two,
 * give a text isPanelId accepts.
 */
#include "panels/panel_id.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

namespace tavrin::desktop {

bool isPanelId(std::string_view text) {
  if (text.size() != panelIdLength) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<std::string> drawPanelId() {
  std::array<unsigned char, panelIdLength / 2> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // May return fewer bytes than asked for, so the next call goes on from `filled`.
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  for (const unsigned char b : bytes) {
    // High half first: the byte 0xa7 becomes "a7".
    id.push_back(digits[b >> 4]);
    id.push_back(digits[b & 15]);
  }
  return id;
}

}  // namespace tavrin::desktop
