/*
 * Picks the media type of a response from its path and body. A path ending in ".svg" is settled by
 * name alone; otherwise the body's opening bytes are tried first, and the extension counts only
 * when they match no known signature. Unknown or missing extensions fall back to HTML. Nothing
 * here keeps state, so a result depends on the two arguments alone.
 */
#include "protocol/media_type.h"

#include <array>
#include <cstring>
#include <optional>

#include "tavrin/base/ascii_case.h"

namespace tavrin::desktop {
namespace {

bool isHtmlWhitespace(unsigned char c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

// The size is compared first, so memcmp never reads past a short or empty body.
bool startsWith(std::span<const std::uint8_t> body, std::size_t at, std::string_view signature) {
  return body.size() >= at + signature.size() && std::memcmp(body.data() + at, signature.data(), signature.size()) == 0;
}

// HTML is recognised by its leading markup: after whitespace (and a byte
// order mark), one of these openings, any letter case, closed by a space or ">".
bool isMarkup(std::span<const std::uint8_t> body) {
  std::size_t at = startsWith(body, 0, "\xEF\xBB\xBF") ? 3 : 0;
  while (at < body.size() && isHtmlWhitespace(body[at])) ++at;
  static constexpr std::array<std::string_view, 17> htmlOpenings = {
      "<!doctype html", "<html",  "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table", "<a",
      "<style",         "<title", "<b",    "<body",   "<br",     "<p",  "<!--"};
  for (std::string_view opening : htmlOpenings) {
    const std::size_t end = at + opening.size();
    // A body of just "<p" has end == 2 == size and is passed over; "<p>" has size 3 and goes on to
    // the comparison.
    if (end >= body.size()) continue;  // the closing byte must be there too
    const std::string_view head(reinterpret_cast<const char*>(body.data() + at), opening.size());
    // The closing byte keeps "<b" from matching "<button>", where the byte after the opening is
    // "u".
    if (equalIgnoringAsciiCase(head, opening) && (isHtmlWhitespace(body[end]) || body[end] == '>')) return true;
  }
  return false;
}

// Of the kinds the store holds, only the engine module has a binary opening
// (a "sv" literal keeps the NUL).
using namespace std::string_view_literals;
// Built from a plain char pointer, the view would stop at the NUL and be empty, and startsWith
// accepts an empty signature for every body.
constexpr std::string_view wasmOpening = "\0asm"sv;

std::optional<std::string_view> sniff(std::span<const std::uint8_t> body) {
  if (isMarkup(body)) return "text/html";
  if (startsWith(body, 0, wasmOpening)) return "application/wasm";
  return std::nullopt;
}

std::string_view typeByExtension(std::string_view requestedPath) {
  const std::size_t dot = requestedPath.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const std::string ext = toLowerAscii(requestedPath.substr(dot + 1));
  if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl") return "text/css";
  if (ext == "csv") return "text/csv";
  if (ext == "html") return "text/html";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "json") return "application/json";
  if (ext == "jsonld") return "application/ld+json";
  if (ext == "mp4") return "video/mp4";
  if (ext == "bin") return "application/octet-stream";
  if (ext == "rtf") return "application/rtf";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt") return "text/plain";
  if (ext == "wasm") return "application/wasm";
  return "text/html";
}

}  // namespace

std::string mediaType(std::string_view requestedPath, std::span<const std::uint8_t> body) {
  // This must precede sniffing: an SVG that opens with a "<!-- " comment would otherwise be
  // reported as text/html.
  if (toLowerAscii(requestedPath).ends_with(".svg")) return "image/svg+xml";
  if (auto sniffed = sniff(body)) return std::string(*sniffed);
  return std::string(typeByExtension(requestedPath));
}

}  // namespace tavrin::desktop
