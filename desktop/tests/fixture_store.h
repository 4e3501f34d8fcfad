/*
 * Compresses texts with Brotli and builds a DocumentStore over the streams for a test to read. The
 * fixture owns the keys, streams, sizes and script hashes that the store is made from. Its
 * constructor and setStream both end in finish(), which makes the entries and hash views afresh
 * and replaces the store.
 */
#pragma once
// A small document store made in a test from (key, text) pairs, compressed
// the same way the build step does it.
#include <brotli/encode.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/document_store.h"

namespace tavrin::desktop::testing {

inline std::vector<std::uint8_t> brotliCompress(const std::string& text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                             reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  // The encoder has set size to the bytes it wrote; without the cut the stream would end in unused
  // zero bytes.
  out.resize(size);
  return out;
}

class FixtureStore {
 public:
  explicit FixtureStore(std::initializer_list<std::pair<std::string, std::string>> files,
                        std::vector<std::string> scriptHashes = {})
      : hashes_(std::move(scriptHashes)) {
    for (const auto& [key, text] : files) {
      keys_.push_back(key);
      streams_.push_back(brotliCompress(text));
      sizes_.push_back(text.size());
    }
    finish();
  }

  // Replaces a file's stream (e.g. with a damaged one) while keeping its stated size.
  void setStream(std::size_t index, std::vector<std::uint8_t> stream) {
    // The index is not checked: it must be below the number of files given at construction.
    streams_[index] = std::move(stream);
    finish();
  }

  const DocumentStore& store() const { return *store_; }

  // A copied hashViews_ would still point into the first fixture's hashes_.
  FixtureStore(const FixtureStore&) = delete;
  FixtureStore& operator=(const FixtureStore&) = delete;

 private:
  void finish() {
    stored_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) stored_.push_back({keys_[i], streams_[i], sizes_[i]});
    hashViews_.assign(hashes_.begin(), hashes_.end());
    store_.emplace(stored_, hashViews_);
  }

  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::vector<std::size_t> sizes_;
  std::vector<std::string> hashes_;
  std::vector<StoredFile> stored_;
  std::vector<std::string_view> hashViews_;
  std::optional<DocumentStore> store_;
};

}  // namespace tavrin::desktop::testing
