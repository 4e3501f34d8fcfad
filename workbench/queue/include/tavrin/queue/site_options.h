#pragma once
#include <string_view>
#include <vector>

#include "tavrin/queue/panel.h"

namespace tavrin {

// The distinct site codes of the panel's rows in character-code order, for the site choice.
std::vector<std::string_view> siteOptions(const Panel& panel);

}  // namespace tavrin
