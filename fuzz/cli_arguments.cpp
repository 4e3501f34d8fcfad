// tavrin-panel's argument parsing: the input split at NUL bytes into
// arguments. Every parse is a command or an error, and a command holds only
// values the tool can run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"

using namespace tavrin;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!text.empty()) {
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\0', start)) != std::string_view::npos; start = at + 1)
      args.emplace_back(text.substr(start, at - start));
    args.emplace_back(text.substr(start));
  }
  const CliParse parsed = parseArguments(args);
  check(parsed.command.has_value() != !parsed.error.empty());
  if (!parsed.command) return 0;
  const CliCommand& c = *parsed.command;
  static constexpr std::string_view names[] = {"queue", "row", "roster", "panel", "patients", "help"};
  check(std::find(std::begin(names), std::end(names), c.name) != std::end(names));
  check(c.seed <= 1000000000u);
  if (c.name == "row") check(!c.rowId.empty() && c.rowId.front() != '-');
  if (c.name != "queue" && c.name != "help") check(c.status == "actionable" && c.site == "all" && c.search.empty());
  return 0;
}
