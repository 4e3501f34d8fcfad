#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const tavrin::CliParse parsed = tavrin::parseArguments(args);
  if (!parsed.command) {
    std::cerr << "tavrin-panel: " << parsed.error << "\n\n" << tavrin::usageText;
    return 2;
  }
  std::ios::sync_with_stdio(false);
  const int status = tavrin::runCommand(*parsed.command, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? status : 1;
}
