#pragma once
// What the panel tests share: a temporary data folder, a made-up FHIR export
// written as NDJSON (no real person in it), and a wait for an import's end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::desktop::panel_testing {

namespace fs = std::filesystem;

// A data folder of its own, removed with its contents at the end.
class DataFolder {
 public:
  DataFolder() {
    char pattern[] = "/tmp/tavrin-panels-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~DataFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void writeText(const fs::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

inline unsigned modeOf(const fs::path& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The same without what SQLite keeps beside a panel store that was read (its
// write-ahead log and shared memory).
inline std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names = namesIn(folder);
  std::erase_if(names, [](const std::string& n) { return n.ends_with(".tvpa-wal") || n.ends_with(".tvpa-shm"); });
  return names;
}

// `patients` patients with `observations` heart rates each, one resource a
// line; every date falls in 2024.
inline std::string exportNdjson(int patients, int observations) {
  std::string text;
  for (int p = 0; p < patients; ++p) {
    const std::string id = "p" + std::to_string(p);
    text += R"({"resourceType":"Patient","id":")" + id +
            R"(","name":[{"family":"Made","given":["Up"]}],"gender":"female","birthDate":"1960-01-01"})"
            "\n";
    for (int o = 0; o < observations; ++o) {
      text += R"({"resourceType":"Observation","id":")" + id + "-" + std::to_string(o) +
              R"(","status":"final","code":{"coding":[{"system":"http://loinc.org","code":"8867-4"}]},)"
              R"("subject":{"reference":"Patient/)" +
              id + R"("},"effectiveDateTime":"2024-03-)" + std::to_string(10 + o % 10) +
              R"(","valueQuantity":{"value":72,"unit":"/min"}})"
              "\n";
    }
  }
  return text;
}

// Calls `poll` every millisecond until it says stop, for at most a minute;
// false when the minute passed.
inline bool pollUntil(const std::function<bool()>& poll) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
    if (poll()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace tavrin::desktop::panel_testing
