/*
 * Answers a request for an address with a file from the document store, its media type and, for
 * HTML pages, a content security policy. respond drives the work: requestPath reduces the address
 * to a path, chooseFile turns that into a store key, and a page then passes through decodeUtf8 and
 * pagePolicy. pagePolicy writes fresh nonces into the page and the same values into the policy, so
 * the body and headers of one response belong together. mediaType weighs the requested path and
 * the finished body. Nothing is remembered here between requests.
 */
#include "protocol/content_protocol.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace tavrin::desktop {

namespace {

// Placeholders a page may carry where a fresh nonce belongs, e.g.
// <script nonce="__TAVRIN_SCRIPT_NONCE__">.
constexpr std::string_view scriptNoncePlaceholder = "__TAVRIN_SCRIPT_NONCE__";
constexpr std::string_view styleNoncePlaceholder = "__TAVRIN_STYLE_NONCE__";

constexpr std::string_view indexPage = "index.html";

// Bytes outside A to Z pass unchanged, so the bytes of multi-byte UTF-8 characters are not
// disturbed.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Picks the shortest UTF-8 form by size: U+20AC falls in the three-byte branch and becomes E2 82
// AC. The value is not checked here; decodeUtf8 passes only valid code points or the replacement
// character.
void appendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Bytes as UTF-8 text; every maximal ill-formed part becomes one U+FFFD
// (the usual decoder behaviour: a bad byte after a valid lead is looked at
// again as the start of the next character).
std::string decodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  constexpr char32_t replacement = 0xFFFD;
  // State of the character being read: cp gathers its bits, needed is the number of continuation
  // bytes its lead byte calls for, seen how many have come. needed == 0 means the next byte starts
  // a character.
  char32_t cp = 0;
  int needed = 0;
  int seen = 0;
  // The range the next continuation byte must lie in. Some lead bytes narrow it for the byte right
  // after them, which keeps out overlong forms, surrogates and values above U+10FFFF.
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (b <= 0x7F) {
        out += static_cast<char>(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;  // no surrogates
        needed = 2;
        cp = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
        needed = 3;
        cp = b & 0x07;
      } else {
        // Stray continuation bytes (80 to BF), C0 and C1, which could only begin overlong forms,
        // and F5 to FF.
        appendCodePoint(out, replacement);
      }
      continue;
    }
    if (b < lower || b > upper) {
      cp = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      appendCodePoint(out, replacement);
      // No wrap below zero: a character is pending, so its lead byte came earlier and i is at
      // least 1. The byte is not lost: in E2 41 the E2 becomes U+FFFD and 41 is then read as "A".
      --i;  // this byte starts afresh
      continue;
    }
    // The narrowed range holds for the first continuation byte alone; later ones may be anything
    // from 80 to BF.
    lower = 0x80;
    upper = 0xBF;
    // Each continuation byte adds six bits: for E2 82 AC, cp goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    if (++seen == needed) {
      appendCodePoint(out, cp);
      cp = 0;
      needed = seen = 0;
    }
  }
  // Input that ends inside a character gives one replacement for the whole unfinished part.
  if (needed != 0) appendCodePoint(out, replacement);
  return out;
}

// -1 marks a character that is not a hex digit; percentDecode relies on it to leave such an escape
// alone.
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
    // Both digits must lie within the text, so a "%" among the last two characters is copied as it
    // is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%2F" gives 2 * 16 + 15 = 47, the byte "/". Decoded bytes are not scanned again, so
        // "%2541" becomes "%41" and not "A".
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  // Decoding waits until all the bytes are gathered, since one character may be spread over
  // several escapes, as in "%C3%A9".
  return decodeUtf8(bytes);
}

// The key of a path: "/" in front, components joined by "/", where "\" also
// separates components and repeated separators count as one.
std::string keyOf(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // start may equal the size, where find and substr still accept it; the next round sets it one
  // past the end and stops the loop.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    // Empty components are dropped, so "a//b\c/" gives "/a/b/c" and an empty path gives "/".
    if (end > start) {
      key += '/';
      key += path.substr(start, end - start);
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

// ---- media types ----

bool isHtmlWhitespace(unsigned char c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

bool startsWith(std::span<const std::uint8_t> body, std::size_t at, std::string_view signature) {
  // The length is compared first, so a body that is too short is a plain mismatch and memcmp stays
  // within it.
  return body.size() >= at + signature.size() && std::memcmp(body.data() + at, signature.data(), signature.size()) == 0;
}

// HTML is recognised by its leading markup: after whitespace (and a byte
// order mark), one of these openings, any letter case, closed by a space or ">".
std::optional<std::string_view> sniffMarkup(std::span<const std::uint8_t> body) {
  std::size_t at = startsWith(body, 0, "\xEF\xBB\xBF") ? 3 : 0;
  while (at < body.size() && isHtmlWhitespace(body[at])) ++at;
  static constexpr std::array<std::string_view, 17> htmlOpenings = {
      "<!doctype html", "<html", "<head", "<script", "<iframe", "<h1",    "<div",  "<font", "<table",
      "<a",             "<style", "<title", "<b",     "<body",   "<br",   "<p",    "<!--"};
  for (std::string_view opening : htmlOpenings) {
    // The closing byte tells apart openings that share a beginning: in "<body>" the entry "<b" is
    // followed by "o" and fails, and "<body" matches later.
    const std::size_t end = at + opening.size();
    if (end >= body.size()) continue;  // the closing byte must be there too
    const std::string_view head(reinterpret_cast<const char*>(body.data() + at), opening.size());
    if (equalsIgnoringCase(head, opening) && (isHtmlWhitespace(body[end]) || body[end] == '>')) return "text/html";
  }
  if (startsWith(body, at, "<?xml")) return "text/xml";
  return std::nullopt;
}

// A match needs these bytes at the given offset. sniff also takes offset 8 to mean a RIFF
// container, so an entry for another format at that offset would be skipped unless the body starts
// with "RIFF".
struct Signature {
  std::string_view bytes;
  std::string_view type;
  std::size_t offset = 0;
};

using namespace std::string_view_literals;

// Leading bytes of well-known binary formats (a "sv" literal keeps the NULs).
constexpr std::array<Signature, 26> signatures = {{
    {"\0asm"sv, "application/wasm"},
    {"\x89PNG\r\n\x1A\n"sv, "image/png"},
    {"GIF87a"sv, "image/gif"},
    {"GIF89a"sv, "image/gif"},
    {"\xFF\xD8\xFF"sv, "image/jpeg"},
    {"\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    {"\0\0\2\0"sv, "image/x-icon"},  // cursor
    {"BM"sv, "image/bmp"},
    {"WEBPVP"sv, "image/webp", 8},
    {"%PDF-"sv, "application/pdf"},
    {"%!PS-Adobe-"sv, "application/postscript"},
    {"PK\3\4"sv, "application/zip"},
    {"\x1F\x8B\x08"sv, "application/gzip"},
    {"Rar!\x1A\x07"sv, "application/x-rar-compressed"},
    {"7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    {"wOFF"sv, "font/woff"},
    {"wOF2"sv, "font/woff2"},
    {"OTTO"sv, "font/otf"},
    {"\0\1\0\0"sv, "font/ttf"},
    {"ttcf"sv, "font/collection"},
    {"OggS\0"sv, "application/ogg"},
    {"ID3"sv, "audio/mpeg"},
    {"fLaC"sv, "audio/flac"},
    {"MThd\0\0\0\6"sv, "audio/midi"},
    {"\x1A\x45\xDF\xA3"sv, "video/webm"},
    {"WAVE"sv, "audio/wav", 8},
}};

// An MP4 file opens with an "ftyp" box naming one of the MP4 brands.
bool isMp4(std::span<const std::uint8_t> body) {
  // Bytes 0 to 3 hold the box's size and are not looked at; the name is at 4 and the major brand
  // at 8.
  if (!startsWith(body, 4, "ftyp")) return false;
  for (std::string_view brand : {"mp41", "mp42", "isom", "iso2", "avc1", "M4V ", "dash"}) {
    if (startsWith(body, 8, brand)) return true;
  }
  return false;
}

// Markup is tried first, then the signatures in table order, and the first match wins. Byte order
// marks come last, so a page that opens with one is still recognised as HTML by sniffMarkup.
std::optional<std::string_view> sniff(std::span<const std::uint8_t> body) {
  if (auto html = sniffMarkup(body)) return html;
  for (const Signature& signature : signatures) {
    if (signature.offset == 8 && !startsWith(body, 0, "RIFF")) continue;  // WebP and WAVE live in a RIFF file
    if (startsWith(body, signature.offset, signature.bytes)) return signature.type;
  }
  if (isMp4(body)) return "video/mp4";
  // Byte order marks say "text" and nothing more.
  if (startsWith(body, 0, "\xEF\xBB\xBF") || startsWith(body, 0, "\xFE\xFF") || startsWith(body, 0, "\xFF\xFE")) {
    return "text/plain";
  }
  return std::nullopt;
}

// Takes what follows the last dot, in any letter case. A path without a dot, or with an ending not
// listed, counts as HTML, which suits addresses such as "about" that chooseFile maps to a page.
std::string_view typeByExtension(std::string_view requestedPath) {
  const std::size_t dot = requestedPath.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const std::string ext = lowerAscii(requestedPath.substr(dot + 1));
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

// ---- security policy ----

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

// Cuts the policy at ";" and each piece at spaces; the first word is the name, the rest are
// sources. Empty pieces and doubled spaces vanish: "default-src 'self'; ; img-src data:" gives two
// directives. Order is kept, as pagePolicy writes them back in this order.
std::vector<Directive> parsePolicy(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    const std::string_view piece = trim(policy.substr(start, end - start));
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
    // Continues behind the inserted number, so text already replaced is not searched again.
    at += value.size();
    // Each placeholder gets its own nonce, so each must be listed in the policy for its element to
    // be allowed.
    sources.push_back("'nonce-" + value + "'");
  }
  return sources;
}

void extend(std::vector<Directive>& directives, std::string_view name, const std::vector<std::string>& nonces,
            std::span<const std::string> hashes) {
  // Without anything to add, the directive is neither created nor changed, and the configured
  // policy stands.
  if (nonces.empty() && hashes.empty()) return;
  auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
  if (it == directives.end()) {
    directives.push_back({std::string(name), {}});
    // Looked up anew because push_back may move the elements and invalidate the old iterator.
    it = directives.end() - 1;
  }
  // A newly made script-src or style-src takes the place of default-src for its kind of content,
  // so 'self' has to be there for the page's own files to load.
  if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
    it->sources.emplace_back("'self'");
  }
  it->sources.insert(it->sources.end(), nonces.begin(), nonces.end());
  // Hashes are added as given, so they must already be in quoted source form, like the nonces.
  it->sources.insert(it->sources.end(), hashes.begin(), hashes.end());
}

// The allow-origin header is set here as on a successful answer, so a script of that origin can
// read the status and the text.
Response failure(std::string_view origin, std::string_view requestedPath) {
  Response response;
  response.status = 500;
  response.headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", std::string(origin)}};
  const std::string text = "asset not found: " + std::string(requestedPath);
  response.body.assign(text.begin(), text.end());
  return response;
}

}  // namespace

// Compares names without letter case and returns the first match when a header is present more
// than once.
std::optional<std::string> Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

// Fills all 64 bits from OpenSSL's generator. Nothing here catches the exception, so when this is
// the nonce source a failure ends respond without a response.
std::uint64_t secureRandomNonce() {
  std::uint64_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
    // A guessable nonce would defeat the policy; there is no safe fallback.
    throw std::runtime_error("the system's secure random source failed");
  }
  return value;
}

std::string requestPath(std::string_view address, std::string_view origin) {
  std::string_view path;
  // The address must name the origin itself (scheme and host compare
  // without case), not merely start with the same letters.
  if (address.size() >= origin.size() && equalsIgnoringCase(address.substr(0, origin.size()), origin)) {
    const std::string_view rest = address.substr(origin.size());
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') path = rest;
  }
  // Query and fragment are cut off before decoding, so an escaped "%3F" stays part of the file
  // name.
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percentDecode(path);
  if (decoded.empty()) return std::string(indexPage);
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

// Tries the exact path, then a page of that name, then a folder's index, and last the main index
// page: "about" can give "/about", "/about.html", "/about/index.html" or "/index.html". The result
// is empty only if the store lacks the main index as well.
std::optional<std::string> chooseFile(const DocumentStore& store, std::string_view requestedPath) {
  const std::string path(requestedPath);
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string(indexPage)}) {
    std::string key = keyOf(candidate);
    if (store.contains(key)) return key;
  }
  return std::nullopt;
}

std::string mediaType(std::string_view requestedPath, std::span<const std::uint8_t> body) {
  // Comes before sniffing because an SVG that opens with "<?xml" would otherwise be reported as
  // text/xml.
  if (endsWith(lowerAscii(requestedPath), ".svg")) return "image/svg+xml";
  // A sniffed text/plain says too little, so the extension decides: a .js file with a byte order
  // mark is still text/javascript.
  if (auto sniffed = sniff(body); sniffed && *sniffed != "text/plain") return std::string(*sniffed);
  return std::string(typeByExtension(requestedPath));
}

// Changes the page in place, so the caller must send that text together with the returned policy.
// With one script placeholder and nonce 7, "default-src 'self'" becomes "default-src 'self';
// script-src 'self' 'nonce-7'".
std::string pagePolicy(std::string_view configuredPolicy, std::string& page, std::span<const std::string> scriptHashes,
                       const NonceSource& nonce) {
  std::vector<Directive> directives = parsePolicy(configuredPolicy);
  const std::vector<std::string> scriptNonces = replaceNonces(page, scriptNoncePlaceholder, nonce);
  const std::vector<std::string> styleNonces = replaceNonces(page, styleNoncePlaceholder, nonce);
  extend(directives, "script-src", scriptNonces, scriptHashes);
  extend(directives, "style-src", styleNonces, {});

  std::string policy;
  for (const Directive& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const std::string& source : directive.sources) policy += ' ' + source;
  }
  return policy;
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
  if (endsWith(*key, ".html")) {
    // Nonces are put into text, so the page is decoded first; ill-formed bytes reach the web view
    // as U+FFFD. Other files are passed on byte for byte.
    std::string page = decodeUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    policy = pagePolicy(configuredPolicy, page, store.hashesFor(*key), nonce);
    response.body.assign(page.begin(), page.end());
  } else {
    response.body = std::move(*bytes);
  }
  // Must follow the filling of the body, which is sniffed here. The requested path is passed, not
  // the key, so the extension is the one the address asked for.
  response.headers.emplace_back("Content-Type", mediaType(path, response.body));
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  if (policy) response.headers.emplace_back("Content-Security-Policy", std::move(*policy));
  return response;
}

}  // namespace tavrin::desktop
