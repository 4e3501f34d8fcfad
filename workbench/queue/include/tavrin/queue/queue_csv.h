#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/rows/queue_row.h"

namespace tavrin {

// One CSV field per RFC 4180, with spreadsheet formulas made inert: a field
// that begins with =, +, -, @, tab or carriage return gets a leading quote.
void appendCsvField(std::string& out, std::string_view text);
std::string csvField(std::string_view text);
std::string csvRecord(const std::vector<std::string>& fields);  // ends in CRLF

// The shown rows as CSV: a header of the shown-row field names, then one
// record per row with those fields, every record ending in CRLF.
void writeQueueCsv(std::span<const QueueRow* const> rows, std::string& out);

}  // namespace tavrin
