#pragma once
#include <algorithm>
#include <array>
#include <string_view>

namespace tavrin::desktop {

// The kinds of file the document store holds, by name ending: the
// workbench document's page, scripts, style sheets and engine module, and
// the data, text and vector images a page may fetch. The store builder
// refuses any other file, so the content protocol need recognise no other
// format.
struct StoredFileKind {
  std::string_view extension;
  bool text;  // compressed in Brotli's text mode
};

inline constexpr std::array<StoredFileKind, 8> storedFileKinds = {{
    {".html", true},
    {".js", true},
    {".mjs", true},
    {".css", true},
    {".json", true},
    {".svg", true},
    {".txt", true},
    {".wasm", false},
}};

// The kind of a file by its key or name, or nullptr when the store cannot hold it.
inline const StoredFileKind* storedFileKind(std::string_view name) {
  const auto kind = std::find_if(storedFileKinds.begin(), storedFileKinds.end(),
                                 [&](const StoredFileKind& k) { return name.ends_with(k.extension); });
  return kind == storedFileKinds.end() ? nullptr : &*kind;
}

}  // namespace tavrin::desktop
