/*
 * Checks a panel name in one pass over its UTF-8 sequences, stopping at the first malformed or
 * control character and testing the length last.
 */
#include "panels/panel_name.h"

#include "tavrin/base/utf8.h"

namespace tavrin::desktop {

std::optional<std::string> panelNameProblem(std::string_view name) {
  std::size_t points = 0;
  for (std::size_t at = 0; at < name.size(); ++points) {
    const std::size_t length = utf8Length(name, at);
    if (length == 0) return "the name is not UTF-8 text";
    const auto lead = static_cast<unsigned char>(name[at]);
    const auto next = length > 1 ? static_cast<unsigned char>(name[at + 1]) : 0;
    // U+0000–U+001F, U+007F, and U+0080–U+009F (C2 80 – C2 9F).
    if (lead < 0x20 || lead == 0x7F || (lead == 0xC2 && next < 0xA0))
      return "the name must not hold control characters";
    at += length;
  }
  if (points == 0) return "the name is empty";
  // The limit counts code points, not bytes: 200 letters of two bytes each still pass.
  if (points > panelNameLimit) return "the name is longer than " + std::to_string(panelNameLimit) + " characters";
  return std::nullopt;
}

}  // namespace tavrin::desktop
