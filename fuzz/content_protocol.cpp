// The content protocol of tavrin://app: any request address goes through the
// request path and the response building against a small store. Every answer
// is a 200 with the file's media type or a 500, and names the origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/csv_export.h"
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

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  const std::string path = requestPath(address, origin);
  // The path may be empty ("tavrin://app//" loses one "/" at each end); the
  // store's root page still answers it.
  check(tavrin::desktop::isUtf8(path));

  const Response response = respond(store(), address, origin, "default-src 'self'", [] { return 42u; });
  check(response.status == 200 || response.status == 500);
  check(response.header("Content-Type").has_value());
  check(response.header("Access-Control-Allow-Origin") == std::string(origin));
  // The store's root page answers every path no other file does.
  if (response.status == 200 && !chooseFile(store(), path)) std::abort();
  return 0;
}
