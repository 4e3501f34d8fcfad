/*
 * Measures, checks and escapes UTF-8 text byte by byte. Counting and escaping advance by
 * utf8Length, taking a zero from it to mean that no valid sequence starts at that byte, while the
 * control check decodes one- and two-byte sequences itself. The functions share no state.
 */
#include "tavrin/outreach/outreach_text.h"

#include <cstdint>
#include <cstdio>

#include "tavrin/registry/outreach_kinds.h"

namespace tavrin::outreach {

std::optional<std::size_t> codePoints(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    const std::size_t length = utf8Length(text, at);
    if (length == 0) return std::nullopt;
    at += length;
  }
  return count;
}

bool holdsRefusedControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Controls are below U+0800: one byte, or a two-byte sequence (110xxxxx
    // 10xxxxxx); the bytes of longer sequences are skipped.
    char32_t point = byte;
    if (byte >= 0x80) {
      if ((byte & 0xE0) != 0xC0 || i + 1 >= text.size()) continue;
      // C2 85 gives 0x02 << 6 | 0x05, which is U+0085. The ++i consumes the second byte, so it is
      // not examined again on its own.
      point = (char32_t{byte} & 0x1F) << 6 | (static_cast<unsigned char>(text[++i]) & 0x3F);
    }
    for (const CodePointRange& refused : refusedOutreachControls)
      if (point >= refused.first && point <= refused.last) return true;
  }
  return false;
}

std::string withVisibleControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  char escape[8];
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8Length(text, at);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte == '\t' || byte == '\n' || byte == '\r') {
      shown += byte == '\t' ? "\\t" : byte == '\n' ? "\\n" : "\\r";
    } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[at + 1]));
      shown += escape;
    } else {
      shown.append(text.substr(at, length));
    }
    // A malformed byte advances by one, so the loop ends and the byte after it is judged afresh.
    at += length == 0 ? 1 : length;
  }
  return shown;
}

}  // namespace tavrin::outreach
