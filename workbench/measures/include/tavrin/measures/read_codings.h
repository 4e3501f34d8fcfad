#pragma once
// The codings the measures, the worklist and the calculators on a record read:
// every code of the measures' value sets in an index, and the codes they name
// directly. A fact with none of them changes no verdict, so a panel loaded for
// the measures can leave it out.
#include <string>
#include <string_view>
#include <unordered_set>

#include "tavrin/measures/value_sets.h"

namespace tavrin::measures {

class ReadCodings {
 public:
  explicit ReadCodings(const ValueSetIndex& valueSets);
  bool contains(std::string_view system, std::string_view code) const;

 private:
  std::unordered_set<std::string> keys_;  // system + '|' + code
};

}  // namespace tavrin::measures
