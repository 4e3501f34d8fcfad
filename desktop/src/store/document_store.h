#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::desktop {

// One embedded file: its key ("/index.html") and a complete Brotli stream.
struct StoredFile {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
  std::size_t size;  // bytes after decompression
};

// The read-only document store built into the program. Every lookup
// decompresses anew and hands out a fresh buffer.
class DocumentStore {
 public:
  constexpr DocumentStore(std::span<const StoredFile> files, std::span<const std::string_view> scriptHashes)
      : files_(files), scriptHashes_(scriptHashes) {}

  std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;
  bool contains(std::string_view key) const;
  // The store-wide script hashes ("'sha256-…'") followed by the page's inline-script hashes (none).
  std::vector<std::string> hashesFor(std::string_view pageKey) const;
  std::span<const StoredFile> files() const { return files_; }

 private:
  std::span<const StoredFile> files_;
  std::span<const std::string_view> scriptHashes_;
};

// The store generated from dist/ when the program is built.
const DocumentStore& embeddedStore();

}  // namespace tavrin::desktop
