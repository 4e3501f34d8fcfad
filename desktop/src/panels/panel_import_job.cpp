#include "panels/panel_import_job.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "panels/message_paths.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;

// A chosen file's or folder's own name, as the import names it.
std::string ownName(const std::string& input) {
  fs::path path = fs::path(input).lexically_normal();
  if (path.filename().empty()) path = path.parent_path();
  return path.filename().string();
}

void removeWithCompanions(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm", "-journal", ""}) ::unlink((path + suffix).c_str());
}

// A store whose write-ahead log is gone or empty: everything is in the file.
bool selfContained(const std::string& path) {
  struct stat status;
  return ::lstat((path + "-wal").c_str(), &status) != 0 ? errno == ENOENT : status.st_size == 0;
}

void syncFolder(const fs::path& folder) {
  if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

PanelImportJob::PanelImportJob(const PanelLibrary& library, std::string panelId, std::vector<std::string> inputs)
    : panelId_(std::move(panelId)),
      inputs_(std::move(inputs)),
      importing_(library.importingPath(panelId_)),
      store_(library.storePath(panelId_)),
      folder_(library.folder()) {
  thread_ = std::thread([this] { run(); });
}

PanelImportJob::~PanelImportJob() {
  cancelled_ = true;
  if (thread_.joinable()) thread_.join();
}

ImportStatus PanelImportJob::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool PanelImportJob::cancel() {
  std::lock_guard lock(mutex_);
  if (status_.state != ImportState::running || ending_) return false;
  cancelled_ = true;
  return true;
}

// Each chosen path as its own name, the new store as such, and the library's
// folder left out: what the page is told names no folder of the machine.
std::string PanelImportJob::withoutPaths(std::string message) const {
  std::vector<std::string> longestFirst = inputs_;
  std::sort(longestFirst.begin(), longestFirst.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& input : longestFirst) message = replacePath(std::move(message), input, ownName(input));
  message = replacePath(std::move(message), importing_.string(), "the new panel's store");
  return replacePath(std::move(message), folder_.string() + "/", "");
}

void PanelImportJob::finish(ImportStatus ended) {
  std::lock_guard lock(mutex_);
  ended.progress = status_.progress;
  if (ended.state == ImportState::done) {
    ended.progress.bytesRead = ended.progress.bytesTotal = ended.summary->bytes;
    ended.progress.patients = ended.summary->patients;
    ended.progress.resources = std::max<std::uint64_t>(ended.progress.resources, ended.summary->resources);
  }
  status_ = std::move(ended);
}

void PanelImportJob::run() {
  const std::string importing = importing_.string();
  ImportStatus ended;
  // The file is made here and locked while the import runs, so that the
  // start-up of another window's library takes it for one still running.
  const int held = ::open(importing.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (held < 0) {
    ended.state = ImportState::failed;
    ended.error = std::string("the new panel's store cannot be created: ") + std::strerror(errno);
    return finish(std::move(ended));
  }
  ::flock(held, LOCK_EX | LOCK_NB);

  importer::ImportOptions options;
  options.storeLocked = true;
  options.progress = [this](const importer::ImportProgress& progress) {
    std::lock_guard lock(mutex_);
    status_.progress = progress;
    return !cancelled_;
  };
  importer::ImportOutcome outcome = importer::importExport(importing, inputs_, options);
  bool landing = false;
  {
    // From here on a cancel comes too late and is refused.
    std::lock_guard lock(mutex_);
    ending_ = true;
    landing = outcome.imported && !cancelled_;
  }

  if (landing && !selfContained(importing)) {
    // The import said the panel is in the file; a log left beside it would
    // hold pages the renamed store would lose.
    landing = false;
    outcome.error = "the new panel's store is not complete (its log was left behind)";
  }
  if (landing) {
    if (::rename(importing.c_str(), store_.c_str()) == 0) {
      syncFolder(folder_);
      // The import emptied its log and closed the store; nothing of it is left.
      removeWithCompanions(importing);
      ended.state = ImportState::done;
      ended.panelId = panelId_;
      const importer::PanelInfoRead info = importer::readPanelInfo(store_.string());
      if (info.info)
        for (const importer::SourceFile& file : info.info->files) ended.files.push_back(file.name);
      ended.summary = std::move(outcome.summary);
    } else {
      ended.state = ImportState::failed;
      ended.error = std::string("the new panel cannot be put in place: ") + std::strerror(errno);
    }
  } else if (outcome.cancelled || cancelled_) {
    ended.state = ImportState::cancelled;
  } else {
    ended.state = ImportState::failed;
    ended.error = withoutPaths(std::move(outcome.error));
  }
  if (ended.state != ImportState::done) removeWithCompanions(importing);
  ::close(held);
  finish(std::move(ended));
}

}  // namespace tavrin::desktop
