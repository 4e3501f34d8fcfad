#pragma once
// A file an imported panel's command makes for the save dialog.
#include <string>

namespace tavrin::desktop {

struct PanelFile {
  std::string error;  // empty when the file was made
  std::string suggestedName;
  std::string bytes;
};

}  // namespace tavrin::desktop
