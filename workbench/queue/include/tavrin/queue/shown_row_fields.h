#pragma once
#include <array>
#include <string_view>

#include "tavrin/rows/queue_row.h"

namespace tavrin {

// The fields of a row as the work queue shows it, in order. This one table
// names and reads them for every consumer: the document's engine interface
// and the command-line tool's CSV.
struct ShownRowField {
  enum class Kind : unsigned char { text, integer };
  std::string_view name;
  Kind kind;
  std::string_view (*text)(const QueueRow&);  // for text fields
  int (*integer)(const QueueRow&);            // for integer fields
};

constexpr std::string_view shownRowFieldKindText(ShownRowField::Kind kind) {
  return kind == ShownRowField::Kind::integer ? "integer" : "text";
}

extern const std::array<ShownRowField, 10> shownRowFields;

}  // namespace tavrin
