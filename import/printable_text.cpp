/*
 * Walks the text one UTF-8 sequence at a time, copying it unchanged or spelling it out as an ASCII
 * escape.
 */
#include "tavrin/import/printable_text.h"

#include <cstdio>

#include "tavrin/base/utf8.h"

namespace tavrin::importer {

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char escaped[8];
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8Length(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 0) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", lead);
      out += escaped;
      // Steps over one byte only, so a valid character right after a bad byte is still kept.
      ++at;
      continue;
    }
    const auto next = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0;
    if (lead < 0x20 || lead == 0x7F || (lead == 0xC2 && next < 0xA0)) {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", length == 1 ? lead : next);
      out += escaped;
    } else {
      out.append(text, at, length);
    }
    at += length;
  }
  return out;
}

}  // namespace tavrin::importer
