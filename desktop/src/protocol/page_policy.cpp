/*
 * Builds the Content-Security-Policy for one page and rewrites that page to match. The configured
 * policy is parsed into directives, each placeholder in the page is replaced by its own nonce, and
 * those nonces, with the given script hashes, are appended to the script and style directives
 * before the list is joined into text again. Page and returned policy belong together: a nonce in
 * one is valid only with the other.
 */
#include "protocol/page_policy.h"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tavrin::desktop {
namespace {

// Placeholders a page may carry where a fresh nonce belongs, e.g.
// <script nonce="__TAVRIN_SCRIPT_NONCE__">.
constexpr std::string_view scriptNoncePlaceholder = "__TAVRIN_SCRIPT_NONCE__";
constexpr std::string_view styleNoncePlaceholder = "__TAVRIN_STYLE_NONCE__";

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::string_view trim(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Splits at ";" and then at spaces, keeping the order of directives and sources. Empty pieces are
// dropped, so "a b;; c" gives a with source b, then c without sources.
std::vector<Directive> parsePolicy(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    const std::string_view piece = trim(policy.substr(start, end - start));
    // At the last piece end equals the size, so start moves one past it and ends the loop; an
    // empty policy takes one pass and yields no directives.
    start = end + 1;
    if (piece.empty()) continue;
    Directive directive;
    std::size_t wordStart = 0;
    while (wordStart <= piece.size()) {
      std::size_t wordEnd = piece.find(' ', wordStart);
      if (wordEnd == std::string_view::npos) wordEnd = piece.size();
      const std::string_view word = piece.substr(wordStart, wordEnd - wordStart);
      wordStart = wordEnd + 1;
      if (word.empty()) continue;
      if (directive.name.empty()) {
        directive.name = word;
      } else {
        directive.sources.emplace_back(word);
      }
    }
    directives.push_back(std::move(directive));
  }
  return directives;
}

// Replaces every placeholder in the page by a fresh nonce and returns their
// sources ("'nonce-<decimal>'"), in page order.
std::vector<std::string> replaceNonces(std::string& page, std::string_view placeholder, const NonceSource& nonce) {
  std::vector<std::string> sources;
  for (std::size_t at = page.find(placeholder); at != std::string::npos; at = page.find(placeholder, at)) {
    const std::string value = std::to_string(nonce());
    page.replace(at, placeholder.size(), value);
    // The search resumes behind the inserted digits, so replaced text is not scanned again.
    at += value.size();
    sources.push_back("'nonce-" + value + "'");
  }
  return sources;
}

// Appends sources to the first directive of that name, creating it at the end of the list if
// absent. With nothing to add, the configured policy stays as it was.
void extend(std::vector<Directive>& directives, std::string_view name, const std::vector<std::string>& nonces,
            std::span<const std::string> hashes) {
  if (nonces.empty() && hashes.empty()) return;
  auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
  if (it == directives.end()) {
    directives.push_back({std::string(name), {}});
    // push_back may reallocate the vector and invalidate iterators, so the position is taken anew.
    it = directives.end() - 1;
  }
  // A newly created directive overrides default-src for its kind of resource, so without 'self'
  // the origin's own files would no longer be covered; the check avoids listing it twice.
  if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
    it->sources.emplace_back("'self'");
  }
  it->sources.insert(it->sources.end(), nonces.begin(), nonces.end());
  it->sources.insert(it->sources.end(), hashes.begin(), hashes.end());
}

}  // namespace

std::uint64_t secureRandomNonce() {
  std::uint64_t value = 0;
  // RAND_bytes reports success only by returning 1.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
    // A guessable nonce would defeat the policy; there is no safe fallback.
    throw std::runtime_error("the system's secure random source failed");
  }
  return value;
}

std::string pagePolicy(std::string_view configuredPolicy, std::string& page, std::span<const std::string> scriptHashes,
                       const NonceSource& nonce) {
  std::vector<Directive> directives = parsePolicy(configuredPolicy);
  // Both replacements edit the same page, scripts first, so a nonce source that counts 1, 2, 3
  // numbers all script placeholders before the style ones.
  const std::vector<std::string> scriptNonces = replaceNonces(page, scriptNoncePlaceholder, nonce);
  const std::vector<std::string> styleNonces = replaceNonces(page, styleNoncePlaceholder, nonce);
  extend(directives, "script-src", scriptNonces, scriptHashes);
  extend(directives, "style-src", styleNonces, {});

  std::string policy;
  for (const Directive& directive : directives) {
    // The separator goes between directives only, so the text neither starts nor ends with ";".
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const std::string& source : directive.sources) policy += ' ' + source;
  }
  return policy;
}

}  // namespace tavrin::desktop
