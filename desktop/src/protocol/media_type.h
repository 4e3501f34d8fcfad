#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrin::desktop {

// The media type of a response by the requested path and the body's leading
// bytes. ".svg" goes by its name; otherwise HTML markup or a WebAssembly
// module is recognised by its opening (so the page shell, served for a path
// that names no file, is always HTML), and anything else by its extension.
std::string mediaType(std::string_view requestedPath, std::span<const std::uint8_t> body);

}  // namespace tavrin::desktop
