#include "protocol/request_path.h"

#include "protocol/utf8_decoding.h"
#include "tavrin/base/ascii_case.h"

namespace tavrin::desktop {
namespace {

constexpr std::string_view indexPage = "index.html";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes become their bytes; a "%" not followed by two hex digits
// stays as it is. The bytes are then read as UTF-8.
std::string percentDecode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return decodeUtf8(bytes);
}

// The key of a path: "/" in front, components joined by "/", where "\" also
// separates components and repeated separators count as one.
std::string keyOf(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      key += '/';
      key += path.substr(start, end - start);
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

}  // namespace

std::string requestPath(std::string_view address, std::string_view origin) {
  std::string_view path;
  // The address must name the origin itself (scheme and host compare
  // without case), not merely start with the same letters.
  if (address.size() >= origin.size() && equalIgnoringAsciiCase(address.substr(0, origin.size()), origin)) {
    const std::string_view rest = address.substr(origin.size());
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') path = rest;
  }
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percentDecode(path);
  if (decoded.empty()) return std::string(indexPage);
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::optional<std::string> chooseFile(const DocumentStore& store, std::string_view requestedPath) {
  const std::string path(requestedPath);
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string(indexPage)}) {
    std::string key = keyOf(candidate);
    if (store.contains(key)) return key;
  }
  return std::nullopt;
}

}  // namespace tavrin::desktop
