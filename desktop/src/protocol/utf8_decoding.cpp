/*
 * Turns arbitrary bytes into well-formed UTF-8 in one pass, re-encoding each character it decodes.
 * Between bytes it keeps how many continuation bytes the lead calls for, how many have come and
 * the range allowed for the next. That range keeps out overlong forms, surrogates and values above
 * U+10FFFF, so the encoder makes no such checks.
 */
#include "protocol/utf8_decoding.h"

namespace tavrin::desktop {
namespace {

// The lead byte takes the bits left above the six-bit groups: U+20AC becomes E2 82 AC.
void appendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string decodeUtf8(std::string_view bytes) {
  std::string out;
  // Only a first guess, as a single bad byte grows to three.
  out.reserve(bytes.size());
  constexpr char32_t replacement = 0xFFFD;
  char32_t cp = 0;
  int needed = 0;
  int seen = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (b <= 0x7F) {
        out += static_cast<char>(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        // E0 80 to E0 9F would spell values below U+0800, which have shorter forms.
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;  // no surrogates
        needed = 2;
        cp = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
        needed = 3;
        cp = b & 0x07;
      } else {
        // 80 to C1 and F5 to FF cannot start a character.
        appendCodePoint(out, replacement);
      }
      continue;
    }
    if (b < lower || b > upper) {
      cp = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      appendCodePoint(out, replacement);
      // Cannot loop, since needed is now 0 and the second look consumes the byte: E2 82 41 gives
      // U+FFFD, then "A".
      --i;  // this byte starts afresh
      continue;
    }
    // Only the byte right after the lead has a narrowed range.
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    if (++seen == needed) {
      appendCodePoint(out, cp);
      cp = 0;
      needed = seen = 0;
    }
  }
  // The input ended inside a character.
  if (needed != 0) appendCodePoint(out, replacement);
  return out;
}

}  // namespace tavrin::desktop
