#pragma once
// The lab codes the calculators on a record read (FIB-4's AST, ALT and platelets).
#include <vector>

#include "measure_codes.h"

namespace tavrin::measures {

std::vector<Code> recordCalculatorCodes();

}  // namespace tavrin::measures
