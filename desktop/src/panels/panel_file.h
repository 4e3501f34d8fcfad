#pragma once
// A file an imported panel's command makes for the save dialog.
#include <string>

#include "bridge/bridge_error.h"

namespace tavrin::desktop {

struct PanelFile {
  BridgeError error;  // empty when the file was made
  std::string suggestedName;
  std::string bytes;
};

}  // namespace tavrin::desktop
