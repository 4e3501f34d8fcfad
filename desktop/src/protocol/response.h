#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/page_policy.h"
#include "store/document_store.h"

namespace tavrin::desktop {

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  // The value of a header, names compared without case.
  std::optional<std::string> header(std::string_view name) const;
};

// Answers one request of the web view from the store: the chosen file with
// its media type and the origin allowed to read it; a page also with its
// security policy (the configured one plus the page's nonces and the store's
// script hashes), every other file and the error with a policy that keeps
// it inert when opened as a document. A path that no file answers, not even the page shell, is a 500.
Response respond(const DocumentStore& store, std::string_view address, std::string_view origin,
                 std::string_view configuredPolicy, const NonceSource& nonce = secureRandomNonce);

}  // namespace tavrin::desktop
