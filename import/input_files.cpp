/*
 * Expands the paths given for an import into a flat list of files with display names and sizes.
 * Inputs keep the order they were given in, and a folder's files are sorted by name. The first
 * problem ends the listing with `error` set, possibly after some files were added, so check
 * `error` before using `files`.
 */
#include "input_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tavrin::importer {

namespace fs = std::filesystem;

InputList listInputs(const std::vector<std::string>& inputs) {
  InputList list;
  if (inputs.empty()) {
    list.error = "no file or folder to import";
    return list;
  }
  for (const std::string& input : inputs) {
    struct stat status;
    if (::stat(input.c_str(), &status) != 0) {
      list.error = input + " cannot be read: " + std::strerror(errno);
      return list;
    }
    if (S_ISREG(status.st_mode)) {
      list.files.push_back({input, baseName(input), static_cast<std::uint64_t>(status.st_size)});
      continue;
    }
    if (!S_ISDIR(status.st_mode)) {
      list.error = input + " is neither a file nor a folder";
      return list;
    }
    std::error_code error;
    fs::directory_iterator folder(input, error);
    std::vector<std::string> names;
    // The error-code forms don't throw; a failure partway ends the loop and is reported below, so
    // a partial listing is never used.
    for (; !error && folder != fs::directory_iterator(); folder.increment(error)) {
      const fs::path& path = folder->path();
      const std::string extension = path.extension().string();
      // The match is case-sensitive and applies to folders only; a file named directly is taken
      // whatever its extension.
      if (extension != ".json" && extension != ".ndjson") continue;
      if (struct stat file; ::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode))
        names.push_back(path.filename().string());
    }
    if (error) {
      list.error = input + " cannot be read: " + error.message();
      return list;
    }
    if (names.empty()) {
      list.error = "the folder " + input + " holds no .json or .ndjson file";
      return list;
    }
    // Directory iteration has no set order. Sorting compares characters, so 10.json comes before
    // 2.json.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = (fs::path(input) / name).string();
      struct stat file;
      if (::stat(path.c_str(), &file) != 0) {
        list.error = path + " cannot be read: " + std::strerror(errno);
        return list;
      }
      list.files.push_back({path, baseName(input) + "/" + name, static_cast<std::uint64_t>(file.st_size)});
    }
  }
  return list;
}

std::string baseName(const std::string& input) {
  std::error_code ignored;
  fs::path path = fs::absolute(fs::path(input), ignored).lexically_normal();
  // A trailing slash leaves the filename empty: "data/" becomes its parent path and yields "data".
  if (path.filename().empty()) path = path.parent_path();
  return path.filename().string();
}

}  // namespace tavrin::importer
