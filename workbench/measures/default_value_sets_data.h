#pragma once
// The project's default value sets as constant tables (default_value_sets_data.cpp, written by
// scripts/make-default-valuesets.py from data/default-valuesets.json).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace tavrin::measures::detail {

struct DefaultCode {
  std::uint8_t system;  // into defaultSystems
  std::string_view code;
  std::string_view display;
};

struct DefaultSet {
  std::string_view url;
  std::string_view name;
  std::uint32_t firstCode;  // into defaultCodes
  std::uint32_t codeCount;
};

extern const std::string_view defaultSystems[];
extern const DefaultCode defaultCodes[];
extern const DefaultSet defaultSets[];
extern const std::size_t defaultSetCount;

}  // namespace tavrin::measures::detail
