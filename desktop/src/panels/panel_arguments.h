#pragma once
// Reading a panel command's arguments: each names what is wrong with it.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tavrin::desktop {

// The result of a panel command, or the error text.
struct PanelReply {
  bool ok = false;
  nlohmann::json value;
};

// A text argument, or nothing when it is missing or not a text.
std::optional<std::string> textArgument(const nlohmann::json& args, const char* name);

// A text argument that may be left out (or null) for `fallback`; false with
// `error` set when it is something else.
bool optionalText(const nlohmann::json& args, const char* name, std::string fallback, std::string& into,
                  std::string& error);

// A whole number from `least` to `most` that may be left out (or null) for
// `fallback`; false with `error` set otherwise.
bool optionalCount(const nlohmann::json& args, const char* name, std::int64_t least, std::int64_t most,
                   std::int64_t fallback, std::int64_t& into, std::string& error);

}  // namespace tavrin::desktop
