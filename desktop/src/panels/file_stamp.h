#pragma once
// Whether a file has changed since it was last looked at, without reading it.
#include <cstdint>
#include <filesystem>

namespace tavrin::desktop {

// A file's identity, size and time of its last change, as lstat gives them.
struct FileStamp {
  bool missing = false;  // there is no file; one that cannot be looked at is not missing
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp fileStamp(const std::filesystem::path& file);

}  // namespace tavrin::desktop
