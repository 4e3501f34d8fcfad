// The manual page and the usage text name the same commands and options.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli.h"

namespace {

std::string readManualPage() {
  std::ifstream in(TAVRIN_MANUAL_PAGE);
  std::stringstream text;
  text << in.rdbuf();
  // roff writes a minus sign as \-.
  return std::regex_replace(text.str(), std::regex(R"(\\-)"), "-");
}

std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1].str());
  return found;
}

// Two hyphens, a lowercase letter, then letters or hyphens, so `--outreach-db` is found whole. The
// outer parentheses are the group 1 that `matches` collects.
const std::regex option(R"((--[a-z][a-z-]*))");

TEST(ManualPageTest, ListsTheOptionsOfTheUsage) {
  // A page that cannot be opened reads as empty text, so it fails here with its path.
  const std::string page = readManualPage();
  ASSERT_FALSE(page.empty()) << TAVRIN_MANUAL_PAGE;
  const std::set<std::string> usageOptions = matches(tavrin::usageText, option);
  EXPECT_TRUE(usageOptions.contains("--version"));
  EXPECT_TRUE(usageOptions.contains("--outreach-db"));
  EXPECT_EQ(matches(page, option), usageOptions);
}

TEST(ManualPageTest, ListsTheCommandsOfTheUsage) {
  const std::set<std::string> usageCommands = matches(tavrin::usageText, std::regex(R"((?:^|\n)  ([a-z]+)  )"));
  // The fixed count keeps two empty sets from comparing as equal should the pattern stop matching.
  EXPECT_EQ(usageCommands.size(), 9u);
  // A match takes the newline on both sides of its heading, so two headings need some line between
  // them.
  EXPECT_EQ(matches(readManualPage(), std::regex(R"(\n\.SS ([a-z]+)\n)")), usageCommands);
}

}  // namespace
