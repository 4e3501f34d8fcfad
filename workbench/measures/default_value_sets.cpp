/*
 * Expands the constant tables into a ValueSetIndex on first request and hands out that same index
 * afterwards. A set row names a run of code rows by start and length, and a code row names its
 * system by position in a third table.
 */
#include "tavrin/measures/default_value_sets.h"

#include "default_value_sets_data.h"
#include "value_set_urls.h"

namespace tavrin::measures {
namespace {

ValueSetIndex buildDefaults() {
  ValueSetIndex index;
  for (std::size_t s = 0; s < detail::defaultSetCount; ++s) {
    const detail::DefaultSet& d = detail::defaultSets[s];
    ValueSet set{std::string(d.url), std::string(d.name), {}};
    set.codes.reserve(d.codeCount);
    // With firstCode 10 and codeCount 3 this copies rows 10, 11 and 12.
    for (std::uint32_t i = d.firstCode; i < d.firstCode + d.codeCount; ++i) {
      const detail::DefaultCode& c = detail::defaultCodes[i];
      set.codes.push_back({std::string(detail::defaultSystems[c.system]), std::string(c.code), std::string(c.display)});
    }
    index.add(std::move(set));
  }
  return index;
}

}  // namespace

const ValueSetIndex& defaultValueSets() {
  // A function-local static is initialised once even when threads race to the first call, and the
  // reference stays valid until the program exits.
  static const ValueSetIndex index = buildDefaults();
  return index;
}

std::span<const std::string_view> measureValueSetUrls() { return vs::allMeasureValueSets; }

}  // namespace tavrin::measures
