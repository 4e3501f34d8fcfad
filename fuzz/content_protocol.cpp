// The content protocol of tavrin://app: any request address goes through the
// request path and the response building against a small store. Every answer
// is a 200 with the file's media type or a 500, and names the origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fixture_store.h"
#include "protocol/request_path.h"
#include "protocol/response.h"

using namespace tavrin::desktop;

namespace {

constexpr std::string_view origin = "tavrin://app";

const DocumentStore& store() {
  static const testing::FixtureStore fixture(
      {{"/index.html", "<!doctype html><script src=\"/assets/app.js\"></script><p>caf\xC3\xA9</p>"},
       {"/assets/app.js", "let a = 1;"},
       {"/assets/style.css", "p{}"},
       {"/docs/index.html", "<p>docs</p>"},
       {"/raw.bin", "\xFF\xFE"}},
      {"'sha256-AAAA'"});
  return fixture.store();
}

bool isUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80                   ? 1
                    : (c >= 0xC2 && c <= 0xDF) ? 2
                    : (c >= 0xE0 && c <= 0xEF) ? 3
                    : (c >= 0xF0 && c <= 0xF4) ? 4
                                               : 0;
    if (n == 0 || i + n > s.size()) return false;
    unsigned cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  const std::string path = requestPath(address, origin);
  // The path may be empty ("tavrin://app//" loses one "/" at each end); the
  // store's root page still answers it.
  check(isUtf8(path));

  const Response response = respond(store(), address, origin, "default-src 'self'", [] { return 42u; });
  check(response.status == 200 || response.status == 500);
  check(response.header("Content-Type").has_value());
  check(response.header("Access-Control-Allow-Origin") == std::string(origin));
  // The store's root page answers every path no other file does.
  if (response.status == 200 && !chooseFile(store(), path)) std::abort();
  return 0;
}
