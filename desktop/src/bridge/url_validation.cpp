/*
 * Decides whether an address may be opened, scanning its bytes for control characters first and
 * then matching it against one compiled pattern. A pattern that fails to compile refuses every
 * address.
 */
#include "bridge/url_validation.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tavrin::desktop {
namespace {

// The pattern compiled once, with UTF and Unicode word classes, case-sensitive.
pcre2_code* compiledPattern() {
  static pcre2_code* const code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(openValidationPattern.data()), openValidationPattern.size(),
                         PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  }();
  return code;
}

}  // namespace

bool matchesOpenPattern(std::string_view address) {
  pcre2_code* code = compiledPattern();
  if (!code) return false;
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  // Invalid UTF-8 is reported as a failed match rather than read.
  const int result =
      pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(address.data()), address.size(), 0, 0, match, nullptr);
  pcre2_match_data_free(match);
  // Negative results cover both no match and errors, so either one refuses.
  return result >= 0;
}

std::optional<std::string> openAddressProblem(std::string_view address) {
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto byte = static_cast<unsigned char>(address[i]);
    // UTF-8 writes U+0080 to U+009F as C2 followed by 80 to 9F: C2 85 is refused here, while C2
    // A0, a no-break space, goes on to the pattern.
    const bool c1 = byte == 0xC2 && i + 1 < address.size() && static_cast<unsigned char>(address[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F || c1) return std::string(openControlCharacterFailure);
  }
  if (!matchesOpenPattern(address)) return openValidationFailure();
  return std::nullopt;
}

std::string openValidationFailure() {
  std::string text = "Scoped command argument at position 0 was found, but failed regex validation ";
  text.append(openValidationPattern);
  return text;
}

}  // namespace tavrin::desktop
