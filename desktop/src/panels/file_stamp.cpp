/*
 * Takes a file's stamp from one lstat call, so a symbolic link is stamped as itself and the file
 * is not opened.
 */
#include "panels/file_stamp.h"

#include <sys/stat.h>

#include <cerrno>

namespace tavrin::desktop {

FileStamp fileStamp(const std::filesystem::path& file) {
  struct stat status;
  // A failure other than ENOENT leaves missing false and all numbers zero.
  if (::lstat(file.c_str(), &status) != 0) return {.missing = errno == ENOENT};
  return {.device = static_cast<std::uint64_t>(status.st_dev),
          .inode = static_cast<std::uint64_t>(status.st_ino),
          .size = static_cast<std::int64_t>(status.st_size),
          .changedSeconds = static_cast<std::int64_t>(status.st_ctim.tv_sec),
          .changedNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

}  // namespace tavrin::desktop
