/*
 * Turns optional text into a whole seed from 0 to maxSeed; missing, non-finite or non-positive
 * input gives 0.
 */
#include "tavrin/queue/seed.h"

#include <cmath>

#include "tavrin/base/script_text.h"

namespace tavrin {

std::uint32_t sanitizeSeed(std::optional<std::string_view> text) {
  if (!text || text->empty()) return 0;
  const double value = stringToNumber(*text);
  if (!std::isfinite(value)) return 0;
  const double whole = std::trunc(value);
  if (whole <= 0) return 0;
  // Clamped before the cast, because converting an out-of-range double is undefined.
  if (whole >= maxSeed) return maxSeed;
  return static_cast<std::uint32_t>(whole);
}

}  // namespace tavrin
