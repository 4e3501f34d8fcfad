#pragma once
// Messages for the page name files, never where they are: the folders above
// a file are taken out of a message before it leaves the host.
#include <string>
#include <string_view>

namespace tavrin::desktop {

// `text` with every `path` in it written as `shownAs`.
inline std::string replacePath(std::string text, std::string_view path, std::string_view shownAs) {
  if (path.empty()) return text;
  for (std::size_t at = 0; (at = text.find(path, at)) != std::string::npos; at += shownAs.size())
    text.replace(at, path.size(), shownAs);
  return text;
}

}  // namespace tavrin::desktop
