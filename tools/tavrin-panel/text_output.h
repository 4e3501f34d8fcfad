#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/registry/screening_status.h"

namespace tavrin {

// A status as the tables show it: "Satisfied", "Due", "Overdue", "Unknown", "Ordered", "N/A".
std::string_view statusLabel(ScreeningStatus s);

// 1234567 → "1,234,567", the grouping an English (United States) locale shows.
std::string groupThousands(long long value);

// A plain text table: columns padded to their widest cell (counted in code
// points), separated by two spaces.
std::string textTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);

}  // namespace tavrin
