#pragma once
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavrin {

// Bump storage for the texts and small records composed while a panel is
// built. Everything lives exactly as long as the arena (the panel), so rows
// can hold plain views and spans without owning each text separately.
class TextArena {
 public:
  explicit TextArena(std::size_t blockSize = 64 * 1024) : blockSize_(blockSize) {}
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  TextArena(TextArena&&) = default;
  TextArena& operator=(TextArena&&) = default;

  // Copies the pieces, joined with nothing between them, into the arena.
  std::string_view concat(std::initializer_list<std::string_view> parts) {
    std::size_t length = 0;
    for (std::string_view p : parts) length += p.size();
    char* out = static_cast<char*>(raw(length, 1));
    char* cursor = out;
    for (std::string_view p : parts) {
      if (!p.empty()) std::memcpy(cursor, p.data(), p.size());
      cursor += p.size();
    }
    return {out, length};
  }

  std::string_view store(std::string_view text) { return concat({text}); }

  // Copies a list of trivially destructible records into the arena.
  template <typename T>
  std::span<const T> copy(std::span<const T> items) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (items.empty()) return {};
    T* out = static_cast<T*>(raw(sizeof(T) * items.size(), alignof(T)));
    for (std::size_t i = 0; i < items.size(); ++i) new (out + i) T(items[i]);
    return {out, items.size()};
  }

  template <typename T>
  const T* make(const T& value) {
    static_assert(std::is_trivially_destructible_v<T>);
    return new (raw(sizeof(T), alignof(T))) T(value);
  }

  // Bytes reserved from the system, the figure that counts for memory use.
  std::size_t bytesReserved() const { return reserved_; }
  // Bytes handed out, padding included: what has been composed into the arena.
  std::size_t bytesUsed() const { return usedBefore_ + used_; }

 private:
  void* raw(std::size_t size, std::size_t align) {
    std::size_t start = (used_ + align - 1) & ~(align - 1);
    if (blocks_.empty() || start + size > currentSize_) {
      currentSize_ = size > blockSize_ ? size : blockSize_;
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(currentSize_));
      reserved_ += currentSize_;
      usedBefore_ += used_;
      start = 0;
    }
    used_ = start + size;
    return blocks_.back().get() + start;
  }

  std::size_t blockSize_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t currentSize_ = 0;
  std::size_t used_ = 0;        // in the current block
  std::size_t usedBefore_ = 0;  // in the earlier blocks
  std::size_t reserved_ = 0;
};

}  // namespace tavrin
