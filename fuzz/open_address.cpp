// The open command's address check against a reading of its pattern
// "^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+" written out by hand: a prefix,
// a run of word characters, then at least one character other than a line
// feed once the run has given back what it must.
//
// The hand reading knows ASCII word characters only. It decides every input
// whose character after the prefix is ASCII (a run of two ASCII word
// characters, or one followed by any character but a line feed, matches
// whatever follows); an input with a non-ASCII character right after the
// prefix is only run, since the Unicode word class is not written out here.
// Text that is not UTF-8 never matches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "bridge/csv_export.h"
#include "bridge/url_validation.h"

using tavrin::desktop::matchesOpenPattern;

namespace {

bool isAsciiWord(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the pattern matches, or nothing when that rests on a non-ASCII word character.
std::optional<bool> expectedMatch(std::string_view s) {
  if (!tavrin::desktop::isUtf8(s)) return false;
  std::size_t at = std::string_view::npos;
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"})
    if (s.starts_with(prefix)) at = prefix.size();
  if (at == std::string_view::npos) return false;
  if (at == s.size()) return false;
  if (static_cast<unsigned char>(s[at]) >= 0x80) return std::nullopt;
  if (!isAsciiWord(s[at])) return false;
  // One word character is the run; ".+" needs one more character that is not a line feed.
  const std::size_t next = at + 1;
  if (next == s.size()) return false;
  if (isAsciiWord(s[next])) return true;  // a run of two: ".+" takes the second
  return s[next] != '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  const bool matched = matchesOpenPattern(address);
  const std::optional<bool> expected = expectedMatch(address);
  if (expected && *expected != matched) std::abort();
  return 0;
}
