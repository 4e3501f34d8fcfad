#include "store/document_store.h"

#include <brotli/decode.h>

namespace tavrin::desktop {

namespace {

const StoredFile* findFile(std::span<const StoredFile> files, std::string_view key) {
  for (const StoredFile& file : files) {
    if (file.key == key) return &file;
  }
  return nullptr;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DocumentStore::lookup(std::string_view key) const {
  const StoredFile* file = findFile(files_, key);
  if (file == nullptr) return std::nullopt;
  // One byte more than the stored size, so a stream that decodes to more
  // than it should is caught (it asks for more output) instead of cut short.
  std::vector<std::uint8_t> bytes(file->size + 1);
  std::size_t decodedSize = bytes.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(file->brotli.size(), file->brotli.data(), &decodedSize, bytes.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != file->size) return std::nullopt;
  bytes.resize(decodedSize);
  return bytes;
}

bool DocumentStore::contains(std::string_view key) const { return findFile(files_, key) != nullptr; }

std::vector<std::string> DocumentStore::hashesFor(std::string_view /*pageKey*/) const {
  // Pages carry no inline scripts, so a page's list is the store-wide one.
  return {scriptHashes_.begin(), scriptHashes_.end()};
}

}  // namespace tavrin::desktop
