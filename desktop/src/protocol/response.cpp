#include "protocol/response.h"

#include "protocol/media_type.h"
#include "protocol/request_path.h"
#include "protocol/utf8_decoding.h"
#include "tavrin/base/ascii_case.h"

namespace tavrin::desktop {
namespace {

// Opened as a document of its own (a frame's source, a top-level address),
// a style sheet, script, module or error text must stay inert: no script runs
// in it, it loads nothing and its origin is opaque. The page's use of these
// files as subresources reads no header of theirs, so it is unaffected.
constexpr std::string_view inertDocumentPolicy = "default-src 'none'; sandbox";

Response failure(std::string_view origin, std::string_view requestedPath) {
  Response response;
  response.status = 500;
  response.headers = {{"Content-Type", "text/plain"},
                      {"Access-Control-Allow-Origin", std::string(origin)},
                      {"Content-Security-Policy", std::string(inertDocumentPolicy)}};
  const std::string text = "asset not found: " + std::string(requestedPath);
  response.body.assign(text.begin(), text.end());
  return response;
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalIgnoringAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

Response respond(const DocumentStore& store, std::string_view address, std::string_view origin,
                 std::string_view configuredPolicy, const NonceSource& nonce) {
  const std::string path = requestPath(address, origin);
  const std::optional<std::string> key = chooseFile(store, path);
  if (!key) return failure(origin, path);
  std::optional<std::vector<std::uint8_t>> bytes = store.lookup(*key);
  if (!bytes) return failure(origin, path);  // a stream that does not decode

  Response response;
  std::optional<std::string> policy;
  if (key->ends_with(".html")) {
    std::string page = decodeUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    policy = pagePolicy(configuredPolicy, page, store.hashesFor(*key), nonce);
    response.body.assign(page.begin(), page.end());
  } else {
    response.body = std::move(*bytes);
  }
  response.headers.emplace_back("Content-Type", mediaType(path, response.body));
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  response.headers.emplace_back("Content-Security-Policy",
                                policy ? std::move(*policy) : std::string(inertDocumentPolicy));
  return response;
}

}  // namespace tavrin::desktop
