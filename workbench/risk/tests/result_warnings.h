#pragma once
// A calculator result's warnings as a comparable list, for the model tests.
#include <string_view>
#include <vector>

#include "tavrin/risk/calculator.h"

namespace tavrin::testing {

inline std::vector<std::string_view> warningsOf(const CalculatorResult& r) {
  return {r.warnings.begin(), r.warnings.end()};
}

}  // namespace tavrin::testing
