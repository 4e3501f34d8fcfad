#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// One CSV field per RFC 4180, with spreadsheet formulas made inert: a field
// that begins with =, +, -, @, tab or carriage return gets a leading quote.
void appendCsvField(std::string& out, std::string_view text);
std::string csvField(std::string_view text);
std::string csvRecord(const std::vector<std::string>& fields);  // ends in CRLF

}  // namespace tavrin
