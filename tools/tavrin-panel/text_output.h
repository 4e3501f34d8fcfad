#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// 1234567 → "1,234,567", the grouping an English (United States) locale shows.
std::string groupThousands(long long value);

// One CSV field per RFC 4180, with spreadsheet formulas made inert: a field
// that begins with =, +, -, @, tab or carriage return gets a leading quote.
std::string csvField(std::string_view text);
std::string csvRecord(const std::vector<std::string>& fields);  // ends in CRLF

// A plain text table: columns padded to their widest cell (counted in code
// points), separated by two spaces.
std::string textTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);

}  // namespace tavrin
