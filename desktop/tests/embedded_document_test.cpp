// The document of dist/ as the build embedded it, and as the content
// protocol serves it.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "protocol/response.h"
#include "store/document_store.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The document the store was built from.
const fs::path distDir = TAVRIN_DIST_DIR;

// Reads in binary so that the bytes compare exactly with the stored ones. A file that cannot be
// opened gives an empty vector, not an error.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Rebuilds from the folder the keys the store should hold: the path relative to distDir with
// forward slashes and a leading one, so that assets/app.js below it becomes "/assets/app.js".
std::vector<std::string> distKeys() {
  std::vector<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(distDir)) {
    if (!entry.is_regular_file()) continue;
    std::string key = "/";
    key += entry.path().lexically_relative(distDir).generic_string();
    keys.push_back(std::move(key));
  }
  // Directory iteration has no specified order, while the tests compare these keys, and the hashes
  // made from them, with the store's lists element by element.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Builds a policy source from the file's own bytes, independently of the store. EVP_EncodeBlock
// returns the length without the terminating NUL it also writes; for a 32-byte digest that is 44
// characters, which fit the buffer of 64.
std::string sha256Source(const Bytes& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  unsigned char base64[64];
  const int length = EVP_EncodeBlock(base64, digest, static_cast<int>(size));
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), static_cast<std::size_t>(length)) + "'";
}

const std::string_view configuredPolicy = SecuritySettings{}.contentSecurityPolicy;

TEST(EmbeddedDocumentTest, HoldsEveryFileOfTheDocumentAndLooksItUpUnchanged) {
  const std::vector<std::string> keys = distKeys();
  // Without this an empty folder would match an empty store and the loop below would check
  // nothing.
  ASSERT_FALSE(keys.empty()) << distDir;
  std::vector<std::string> stored;
  for (const StoredFile& file : embeddedStore().files()) stored.emplace_back(file.key);
  EXPECT_EQ(stored, keys);  // keys in byte order

  for (const std::string& key : keys) {
    // The leading slash has to go: joining a path with an absolute one discards the left side, and
    // distDir would be lost.
    const Bytes expected = readFile(distDir / key.substr(1));
    const auto found = embeddedStore().lookup(key);
    ASSERT_TRUE(found) << key;
    EXPECT_EQ(*found, expected) << key;
    EXPECT_TRUE(embeddedStore().contains(key)) << key;
  }
  const StoredFile& first = embeddedStore().files().front();
  EXPECT_LT(first.brotli.size(), first.size) << "stored compressed";
}

// Overwrites a byte of the first result and looks the file up again; a buffer shared between
// lookups would show the "X" in the second one.
TEST(EmbeddedDocumentTest, EveryLookupHandsOutAFreshBuffer) {
  auto first = embeddedStore().lookup("/index.html");
  ASSERT_TRUE(first);
  (*first)[0] = 'X';
  const auto second = embeddedStore().lookup("/index.html");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, readFile(distDir / "index.html"));
}

// The expected hashes follow the sorted keys, so the store must list its hashes in that order as
// well.
TEST(EmbeddedDocumentTest, ScriptHashesNameEachScriptOfTheDocument) {
  std::vector<std::string> expected;
  for (const std::string& key : distKeys()) {
    if (key.ends_with(".js")) expected.push_back(sha256Source(readFile(distDir / key.substr(1))));
  }
  ASSERT_FALSE(expected.empty());
  const std::vector<std::string> hashes = embeddedStore().hashesFor("/index.html");
  EXPECT_EQ(hashes, expected);
  for (const std::string& hash : hashes) {
    // The opening quote and "sha256-" take 8 characters, the base64 text 44 and the closing quote
    // 1, which makes 53.
    EXPECT_EQ(hash.size(), 53u) << hash;
    EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("='")) << hash;  // 32 bytes: one padding "="
  }
}

// The first stored key with this ending (asset names carry build hashes).
std::string storedKeyEndingWith(std::string_view ending) {
  for (const StoredFile& file : embeddedStore().files()) {
    if (file.key.ends_with(ending)) return std::string(file.key);
  }
  // Records the failure but does not stop the test, so the caller goes on with an empty key.
  ADD_FAILURE() << "no stored file ends with " << ending;
  return {};
}

TEST(EmbeddedDocumentTest, ServesTheDocument) {
  const std::string script = storedKeyEndingWith(".js");
  const std::string style = storedKeyEndingWith(".css");
  const std::string module = storedKeyEndingWith(".wasm");
  std::string styleEscaped = style;
  // The search starts at 1 to skip the leading slash, turning "/assets/x.css" into
  // "/assets%2Fx.css". The stylesheet must therefore lie in a subfolder: with no second slash,
  // replace would throw.
  styleEscaped.replace(styleEscaped.find('/', 1), 1, "%2F");

  struct Case {
    std::string address;
    std::string key;
    std::string_view type;
  };
  const std::string origin(privateOrigin);
  // Query and fragment play no part in finding the file. An address that matches no stored file
  // gets the page shell with status 200, even one that looks like a script, as /assets/missing.js
  // does.
  const Case cases[] = {
      {origin, "/index.html", "text/html"},
      {origin + "/", "/index.html", "text/html"},
      {origin + "/index.html?seed=3#queue", "/index.html", "text/html"},
      {origin + "/index", "/index.html", "text/html"},
      {origin + "/assets/missing.js", "/index.html", "text/html"},
      {origin + script, script, "text/javascript"},
      {origin + style, style, "text/css"},
      {origin + styleEscaped, style, "text/css"},
      {origin + module, module, "application/wasm"},
  };
  for (const Case& c : cases) {
    const Response response = respond(embeddedStore(), c.address, privateOrigin, configuredPolicy);
    EXPECT_EQ(response.status, 200) << c.address;
    EXPECT_EQ(response.header("content-type"), std::string(c.type)) << c.address;
    EXPECT_EQ(response.header("ACCESS-CONTROL-ALLOW-ORIGIN"), origin) << c.address;
    // The page's own policy is checked below; every other file is inert as a document.
    if (!c.key.ends_with(".html"))
      EXPECT_EQ(response.header("Content-Security-Policy"), "default-src 'none'; sandbox") << c.address;
    EXPECT_EQ(response.body, embeddedStore().lookup(c.key)) << c.address;
  }
}

// The header byte for byte: the configured text, then the script's hash.
TEST(EmbeddedDocumentTest, PageShellPolicyHoldsTheScriptHash) {
  const std::vector<std::string> hashes = embeddedStore().hashesFor("/index.html");
  // The expected header is built from exactly one hash, so a build that yields a second script
  // stops here and needs the text below extended.
  ASSERT_EQ(hashes.size(), 1u);
  const std::string expected =
      "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'wasm-unsafe-eval' " + hashes[0];

  // The bare root must carry the same policy as the page's full name, since both serve the shell.
  for (const char* address : {"tavrin://app/index.html", "tavrin://app/"}) {
    const Response response = respond(embeddedStore(), address, privateOrigin, configuredPolicy);
    EXPECT_EQ(response.header("Content-Security-Policy"), expected) << address;
  }
}

}  // namespace
}  // namespace tavrin::desktop
