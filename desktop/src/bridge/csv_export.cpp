#include "bridge/csv_export.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "tavrin/base/utf8.h"

namespace tavrin::desktop {
namespace {

// An export lists patients: the file written is readable by its owner alone.
mode_t newFileMode() { return 0600; }

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string failure(const std::string& path, int error) {
  return "could not write " + path + ": " + std::strerror(error);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Temporary files are hidden names of fixed length, so that even a 255-byte
// file name leaves room for them: ".tavrin-export-" and six letters or digits.
constexpr std::string_view temporaryPrefix = ".tavrin-export-";
constexpr std::size_t temporarySuffixLength = 6;
constexpr auto abandonedAfter = std::chrono::minutes(1);

std::string temporaryPath(const std::string& folder, std::string_view suffix) {
  return (folder == "/" ? "" : folder) + "/" + std::string(temporaryPrefix) + std::string(suffix);
}

bool isTemporaryName(std::string_view name) {
  if (!name.starts_with(temporaryPrefix) || name.size() != temporaryPrefix.size() + temporarySuffixLength) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(temporaryPrefix.size()), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Removes the temporary files of this user in `folder` that an earlier write,
// killed before its rename, left behind: regular files, untouched for a
// minute, so that none is taken from a write still going on.
void clearAbandonedTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int fd = ::dirfd(dir);
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name)) continue;
    struct stat status;
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
    const auto written = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
    if (now - written < abandonedAfter) continue;
    ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// Gives a written unnamed file a temporary name in `folder`; nothing, with
// errno set, when it cannot.
std::optional<std::string> linkUnnamed(int fd, const std::string& folder) {
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (std::size_t i = 0; i < temporarySuffixLength; ++i) suffix += letters[pick(device)];
    const std::string name = temporaryPath(folder, suffix);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    // Without /proc the descriptor itself is linked, which needs more rights.
    if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return name;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// The bytes with the given permission bits in a temporary file of `folder`,
// flushed to the disk: its name, or the errno of the failure (and no file).
struct Written {
  std::string name;
  int error = 0;
};

Written writeTemporary(const std::string& folder, std::string_view bytes, mode_t mode, TemporaryFile kind) {
  // An unnamed file takes a name only once complete: a write killed before
  // leaves nothing in the folder.
  if (kind == TemporaryFile::unnamedWhenPossible) {
    if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR); fd >= 0) {
      int error = 0;
      std::optional<std::string> name;
      if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) error = errno;
      const bool written = error == 0;
      if (written && !(name = linkUnnamed(fd, folder))) error = errno;
      if (::close(fd) != 0 && error == 0) error = errno;
      if (error == 0) return {*name, 0};
      if (name) ::unlink(name->c_str());
      // A file that could not be given a name is written again as a named one.
      if (!written || name) return {{}, error};
    }
  }
  std::string name = temporaryPath(folder, "XXXXXX");
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {{}, errno};
  int error = 0;
  if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(name.c_str());
  return {error == 0 ? std::move(name) : std::string(), error};
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8Length(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::optional<std::string> suggestedNameProblem(std::string_view name) {
  if (!isUtf8(name)) return "suggestedName must be valid UTF-8";
  if (name.size() > largestSuggestedName) return "suggestedName must be at most 255 bytes";
  if (name.empty() || name == "." || name == "..") return "suggestedName must be a file name";
  for (std::size_t at = 0; at < name.size(); ++at) {
    const auto c = static_cast<unsigned char>(name[at]);
    // C0 controls, DEL, and the C1 controls U+0080–U+009F (C2 80–C2 9F).
    const bool control =
        c < 0x20 || c == 0x7F || (c == 0xC2 && at + 1 < name.size() && static_cast<unsigned char>(name[at + 1]) < 0xA0);
    if (c == '/' || control) return "suggestedName must be a plain file name without '/' or control characters";
  }
  if (!name.ends_with(".csv")) return "suggestedName must end in .csv";
  return std::nullopt;
}

std::optional<std::string> contentsProblem(std::string_view contents) {
  if (contents.size() > largestExport) return "contents must be at most 64 MiB";
  if (!isUtf8(contents)) return "contents must be valid UTF-8";
  return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes,
                                               TemporaryFile temporary) {
  const std::string folder = folderOf(path);
  clearAbandonedTemporaries(folder);
  // Replacing a file others could read gives them nothing: the new one is
  // the owner's alone too.
  const Written written = writeTemporary(folder, bytes, newFileMode(), temporary);
  if (written.error != 0) return failure(path, written.error);
  if (::rename(written.name.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(written.name.c_str());
    return failure(path, error);
  }
  // The rename itself reaches the disk with the folder's entry.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace tavrin::desktop
