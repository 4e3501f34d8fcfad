#pragma once
#include <string_view>
#include <vector>

#include "tavrin/queue/panel.h"

namespace tavrin {

// The distinct site codes of the panel's rows in character-code order, for the site choice.
std::vector<std::string_view> siteOptions(const Panel& panel);

struct SiteCount {
  std::string_view code;
  std::string_view label;
  int rows = 0;
  int actionable = 0;
};

// Each site of siteOptions, in its order, with its rows and its actionable rows.
std::vector<SiteCount> siteCounts(const Panel& panel);

}  // namespace tavrin
