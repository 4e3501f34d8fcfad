#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/document_store.h"

namespace tavrin::desktop {

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  // The value of a header, names compared without case.
  std::optional<std::string> header(std::string_view name) const;
};

// A source of fresh nonces (the system's secure random source in the program).
using NonceSource = std::function<std::uint64_t()>;
std::uint64_t secureRandomNonce();

// The requested path of an address under `origin`: query and fragment
// dropped, one trailing "/" removed, percent-decoded, "index.html" when empty.
std::string requestPath(std::string_view address, std::string_view origin);

// The store key that answers a requested path (the path itself, then
// ".html", then "/index.html", then "/index.html" of the root).
std::optional<std::string> chooseFile(const DocumentStore& store, std::string_view requestedPath);

// The media type of a response by the requested path and the body's leading bytes.
std::string mediaType(std::string_view requestedPath, std::span<const std::uint8_t> body);

// The configured policy with the page's nonces and hashes added to its script
// sources. Replaces nonce placeholders in `page` as it goes.
std::string pagePolicy(std::string_view configuredPolicy, std::string& page, std::span<const std::string> scriptHashes,
                       const NonceSource& nonce);

// Answers one request of the web view from the store.
Response respond(const DocumentStore& store, std::string_view address, std::string_view origin,
                 std::string_view configuredPolicy, const NonceSource& nonce = secureRandomNonce);

}  // namespace tavrin::desktop
