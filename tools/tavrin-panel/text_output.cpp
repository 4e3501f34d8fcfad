/*
 * Turns values into text for people to read: grouped numbers, aligned tables and status labels.
 * Tables are built in two passes, first measuring the columns and then writing the lines.
 */
#include "text_output.h"

#include <algorithm>

namespace tavrin {
namespace {

// Skips UTF-8 continuation bytes (binary 10xxxxxx), so "é", two bytes long, counts as one.
std::size_t codePoints(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string groupThousands(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: in 1234567 before the 2 (six
    // left) and before the 5 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string textTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> width(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) width[c] = codePoints(header[c]);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size() && c < width.size(); ++c) width[c] = std::max(width[c], codePoints(row[c]));
  auto line = [&](const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      out += cells[c];
      // The last cell gets no padding, so lines have no trailing spaces from it. Rows should have
      // no more cells than the header, which sets the number of widths.
      if (c + 1 < cells.size()) out.append(width[c] - codePoints(cells[c]) + 2, ' ');
    }
    return out + "\n";
  };
  std::string out = line(header);
  for (const auto& row : rows) out += line(row);
  return out;
}

std::string_view statusLabel(ScreeningStatus s) {
  switch (s) {
    case ScreeningStatus::satisfied: return "Satisfied";
    case ScreeningStatus::due: return "Due";
    case ScreeningStatus::overdue: return "Overdue";
    case ScreeningStatus::unknown: return "Unknown";
    case ScreeningStatus::ordered: return "Ordered";
    case ScreeningStatus::na: return "N/A";
  }
  return statusText(s);
}

}  // namespace tavrin
