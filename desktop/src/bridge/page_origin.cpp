/*
 * Reduces an address to a normalized origin and compares that text exactly with the private
 * origin. Whatever cannot be parsed has no origin and so counts as another page, never as the
 * private one. The page pattern is built from the same constant, which keeps injection and the
 * origin check on one value.
 */
#include "bridge/page_origin.h"

#include "config/app_config.h"

namespace tavrin::desktop {
namespace {

bool isSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<std::string> originOf(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i)
    if (!isSchemeChar(address[i], i == 0)) return std::nullopt;
  std::string_view rest = address.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view host = authority;
  std::string_view port;
  // The last colon splits off the port: "app:" gives host "app" and an empty port, which is
  // dropped below, while "app:80" keeps ":80" and so differs from "app".
  if (const std::size_t at = authority.rfind(':'); at != std::string_view::npos) {
    host = authority.substr(0, at);
    port = authority.substr(at + 1);
  }
  if (host.empty()) return std::nullopt;
  for (char c : host)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\' || c == '%' || c == '[' || c == ']')
      return std::nullopt;
  for (char c : port)
    if (c < '0' || c > '9') return std::nullopt;
  std::string origin = lowered(address.substr(0, colon)) + "://" + lowered(host);
  if (!port.empty()) origin += ":" + std::string(port);
  return origin;
}

PageOrigin pageOriginOf(std::string_view address) {
  const std::optional<std::string> origin = originOf(address);
  return origin && *origin == privateOrigin ? PageOrigin::privateOrigin : PageOrigin::other;
}

std::string privatePagePattern() { return std::string(privateOrigin) + "/*"; }

}  // namespace tavrin::desktop
