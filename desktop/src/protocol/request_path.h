#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "store/document_store.h"

namespace tavrin::desktop {

// The requested path of an address under `origin`: query and fragment
// dropped, one trailing "/" removed, percent-decoded, "index.html" when empty.
// An address of another origin requests the empty path.
std::string requestPath(std::string_view address, std::string_view origin);

// The store key that answers a requested path (the path itself, then
// ".html", then "/index.html", then "/index.html" of the root).
std::optional<std::string> chooseFile(const DocumentStore& store, std::string_view requestedPath);

}  // namespace tavrin::desktop
