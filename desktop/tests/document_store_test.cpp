#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture_store.h"
#include "store/document_store.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The document the store was built from: dist/ at the top of the source tree.
const fs::path distDir = fs::path(__FILE__).parent_path() / ".." / ".." / "dist";

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> distKeys() {
  std::vector<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(distDir)) {
    if (!entry.is_regular_file()) continue;
    std::string key = "/";
    key += entry.path().lexically_relative(distDir).generic_string();
    keys.push_back(std::move(key));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string sha256Source(const Bytes& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  unsigned char base64[64];
  const int length = EVP_EncodeBlock(base64, digest, static_cast<int>(size));
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), static_cast<std::size_t>(length)) + "'";
}

TEST(DocumentStoreTest, HoldsEveryFileOfTheDocumentAndLooksItUpUnchanged) {
  const std::vector<std::string> keys = distKeys();
  ASSERT_FALSE(keys.empty()) << distDir;
  std::vector<std::string> stored;
  for (const StoredFile& file : embeddedStore().files()) stored.emplace_back(file.key);
  EXPECT_EQ(stored, keys);  // keys in byte order

  for (const std::string& key : keys) {
    const Bytes expected = readFile(distDir / key.substr(1));
    const auto found = embeddedStore().lookup(key);
    ASSERT_TRUE(found) << key;
    EXPECT_EQ(*found, expected) << key;
    EXPECT_TRUE(embeddedStore().contains(key)) << key;
  }
  const StoredFile& first = embeddedStore().files().front();
  EXPECT_LT(first.brotli.size(), first.size) << "stored compressed";
}

TEST(DocumentStoreTest, EveryLookupHandsOutAFreshBuffer) {
  auto first = embeddedStore().lookup("/index.html");
  ASSERT_TRUE(first);
  (*first)[0] = 'X';
  const auto second = embeddedStore().lookup("/index.html");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, readFile(distDir / "index.html"));
}

TEST(DocumentStoreTest, ScriptHashesNameEachScriptOfTheDocument) {
  std::vector<std::string> expected;
  for (const std::string& key : distKeys()) {
    if (key.ends_with(".js")) expected.push_back(sha256Source(readFile(distDir / key.substr(1))));
  }
  ASSERT_FALSE(expected.empty());
  const std::vector<std::string> hashes = embeddedStore().hashesFor("/index.html");
  EXPECT_EQ(hashes, expected);
  for (const std::string& hash : hashes) {
    EXPECT_EQ(hash.size(), 53u) << hash;
    EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("='")) << hash;  // 32 bytes: one padding "="
  }
}

TEST(DocumentStoreTest, MissingKeysAndDamagedStreamsGiveNothing) {
  testing::FixtureStore fixture({{"/index.html", "<p>shell</p>"}, {"/a.txt", "some text"}, {"/b.txt", "more"}});
  EXPECT_FALSE(fixture.store().lookup("/missing.txt"));
  EXPECT_FALSE(fixture.store().contains("/missing.txt"));
  EXPECT_FALSE(fixture.store().contains("index.html"));  // keys are exact
  EXPECT_TRUE(fixture.store().hashesFor("/index.html").empty());

  fixture.setStream(0, {0x1B, 0xFF, 0x00, 0x00});                          // not a Brotli stream
  fixture.setStream(1, testing::brotliCompress("some text and then some"));  // longer than its stated size
  fixture.setStream(2, testing::brotliCompress("mo"));                       // shorter
  EXPECT_FALSE(fixture.store().lookup("/index.html"));
  EXPECT_FALSE(fixture.store().lookup("/a.txt"));
  EXPECT_FALSE(fixture.store().lookup("/b.txt"));
}

}  // namespace
}  // namespace tavrin::desktop
