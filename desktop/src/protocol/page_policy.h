#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tavrin::desktop {

// A source of fresh nonces (the system's secure random source in the program).
using NonceSource = std::function<std::uint64_t()>;
std::uint64_t secureRandomNonce();

// The configured policy with the page's nonces and hashes added to its script
// sources. Replaces nonce placeholders in `page` as it goes.
std::string pagePolicy(std::string_view configuredPolicy, std::string& page, std::span<const std::string> scriptHashes,
                       const NonceSource& nonce);

}  // namespace tavrin::desktop
