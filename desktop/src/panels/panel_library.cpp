/*
 * Keeps the panels folder, where a file's name is a panel's id and a suffix, and the suffix alone
 * tells a finished store from an import under way or a removal begun. prepare makes the folder
 * ready and clears up what earlier runs left behind; list reads the folder anew on each call. A
 * panel leaves the library by one rename, after which finishRemoval, shared by remove and prepare,
 * deletes the rest. Because the state is in the names, a later start can take up an unfinished
 * removal.
 */
#include "panels/panel_library.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <tuple>

#include "panels/message_paths.h"
#include "panels/panel_id.h"
#include "panels/panel_name.h"

namespace tavrin::desktop {
namespace {

namespace fs = std::filesystem;

// Files on disk are found by these suffixes, so a changed one leaves those already written under
// the old name unseen.
constexpr std::string_view storeSuffix = ".tvpa";
constexpr std::string_view importingSuffix = ".importing";
constexpr std::string_view outreachLogSuffix = ".outreach.sqlite";
// A store being removed: renamed so first, then its log and the companions
// go, then this file; a removal cut short is finished by the next start.
constexpr std::string_view removingSuffix = ".removing";
// What SQLite keeps beside a database file.
constexpr std::string_view companions[] = {"-wal", "-shm", "-journal"};

// The id a file name starts with when it is the id followed by `suffix`.
std::optional<std::string_view> idBefore(std::string_view name, std::string_view suffix) {
  // The exact length keeps longer names apart: `<id>.importing-wal` does not pass for
  // `<id>.importing`, and a store's name has 16 + 5 = 21 characters.
  if (name.size() != panelIdLength + suffix.size() || !name.ends_with(suffix)) return std::nullopt;
  // A view into `name`, which must outlive the result.
  const std::string_view id = name.substr(0, panelIdLength);
  return isPanelId(id) ? std::optional(id) : std::nullopt;
}

// Collects the names before any is acted on, so callers may delete files without disturbing the
// iteration. After an error the list may be incomplete, so `error` has to be tested first.
std::vector<std::string> namesIn(const fs::path& folder, std::error_code& error) {
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

// Makes renames and deletions in the folder last through a power loss. A failure is not reported.
void syncFolder(const fs::path& folder) {
  if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Has to be called before another system call replaces errno.
std::string reason() { return std::strerror(errno); }

}  // namespace

std::optional<std::string> panelIdProblem(std::string_view id) {
  if (isPanelId(id)) return std::nullopt;
  return "a panel id is 16 lowercase hexadecimal digits";
}

// None of the three path methods checks the id; one from outside has to pass panelIdProblem first,
// or "../x" would lead out of the folder.
fs::path PanelLibrary::storePath(std::string_view id) const { return folder_ / (std::string(id).append(storeSuffix)); }
fs::path PanelLibrary::importingPath(std::string_view id) const {
  return folder_ / (std::string(id).append(importingSuffix));
}
fs::path PanelLibrary::outreachLogPath(std::string_view id) const {
  return folder_ / (std::string(id).append(outreachLogSuffix));
}

std::string PanelLibrary::withoutFolder(std::string message) const {
  // The slash goes too, so that `<folder>/<id>.tvpa` becomes `<id>.tvpa`.
  return replacePath(std::move(message), folder_.string() + "/", "");
}

// Returns an empty text on success, otherwise the complaint. Files are touched only after the
// folder has proved to be a real one, this user's and private.
std::string PanelLibrary::prepare() {
  struct stat status;
  if (::lstat(folder_.c_str(), &status) != 0) {
    if (errno != ENOENT) return "the panels folder cannot be read: " + reason();
    // EEXIST is no failure: another window may have made the folder since the first lstat, and the
    // second one looks at what is there now.
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
      return "the panels folder cannot be created: " + reason();
    if (::lstat(folder_.c_str(), &status) != 0) return "the panels folder cannot be read: " + reason();
  }
  // lstat does not follow links, so a symbolic link in the folder's place is refused here as well.
  if (!S_ISDIR(status.st_mode)) return "the panels folder is not a folder";
  if (status.st_uid != ::geteuid()) return "the panels folder belongs to another user";
  // The mask takes in the setuid, setgid and sticky bits, so 02700 is put back to 0700 just as
  // 0755 is.
  if ((status.st_mode & 07777) != 0700 && ::chmod(folder_.c_str(), 0700) != 0)
    return "the panels folder cannot be made private: " + reason();

  // Files of imports that did not finish: each import holds a lock on its
  // file while it runs, so only those nobody holds are removed.
  std::error_code error;
  // All passes below work from this one list, so a name may be gone when its turn comes; its
  // unlink then fails without harm.
  const std::vector<std::string> names = namesIn(folder_, error);
  if (error) return "the panels folder cannot be read: " + error.message();
  std::set<std::string, std::less<>> running;
  for (const std::string& name : names) {
    const auto id = idBefore(name, importingSuffix);
    if (!id) continue;
    const fs::path path = folder_ / name;
    // O_NONBLOCK keeps a FIFO of this name from stalling the start. O_NOFOLLOW makes a symbolic
    // link fail to open, and the link itself is then deleted.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      running.emplace(*id);
    } else {
      ::unlink(path.c_str());
    }
    if (fd >= 0) ::close(fd);
  }
  // A pass of its own, because a folder lists its names in no set order: `<id>.importing-wal` may
  // come before `<id>.importing`, when it is not yet known whether that import is running.
  for (const std::string& name : names) {
    for (const std::string_view companion : companions) {
      const auto id = idBefore(name, std::string(importingSuffix) + std::string(companion));
      if (id && !running.contains(*id)) ::unlink((folder_ / name).c_str());
    }
  }
  // Removals cut short (the program killed half-way): finished now.
  for (const std::string& name : names) {
    if (const auto id = idBefore(name, removingSuffix)) finishRemoval(*id);
  }
  return {};
}

// Each unlink may find nothing, as an earlier attempt may have come part of the way. The
// `.removing` file must go last: until then its name is what lets prepare find the removal.
// Returns whether this call deleted an outreach log.
bool PanelLibrary::finishRemoval(std::string_view id) const {
  const std::string store = storePath(id).string(), log = outreachLogPath(id).string();
  const bool hadLog = ::unlink(log.c_str()) == 0;
  for (const std::string_view companion : companions) {
    ::unlink((log + std::string(companion)).c_str());
    ::unlink((store + std::string(companion)).c_str());
  }
  ::unlink((folder_ / (std::string(id).append(removingSuffix))).c_str());
  syncFolder(folder_);
  return hadLog;
}

// A store that cannot be read still gives an entry, with `error` in place of `info`, so list shows
// it instead of dropping it.
PanelEntry PanelLibrary::entry(std::string_view id) const {
  PanelEntry entry{std::string(id), std::nullopt, {}};
  importer::PanelInfoRead read = importer::readPanelInfo(storePath(id).string());
  if (read.info) entry.info = std::move(read.info);
  else entry.error = withoutFolder(std::move(read.error));
  return entry;
}

PanelLibrary::Listing PanelLibrary::list() const {
  Listing listing;
  std::error_code error;
  const std::vector<std::string> names = namesIn(folder_, error);
  if (error) {
    listing.error = "the panels folder cannot be read: " + error.message();
    return listing;
  }
  // The import's time, then the store's modification time (kept by a
  // rename) for imports of the same second.
  using Key = std::tuple<bool, std::string, std::int64_t, std::string>;
  std::vector<std::pair<Key, PanelEntry>> found;
  for (const std::string& name : names) {
    const auto id = idBefore(name, storeSuffix);
    if (!id) continue;
    PanelEntry panel = entry(*id);
    std::int64_t modified = 0;
    if (struct stat status; ::lstat((folder_ / name).c_str(), &status) == 0)
      modified = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    // false sorts before true, so unreadable stores come last, ordered by modification time. The
    // id settles what is still equal, which keeps the order the same from call to call.
    Key key{!panel.info, panel.info ? panel.info->importedAt : std::string(), modified, panel.id};
    found.emplace_back(std::move(key), std::move(panel));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, panel] : found) listing.panels.push_back(std::move(panel));
  return listing;
}

PanelLibrary::Renamed PanelLibrary::rename(std::string_view id, std::string_view name) {
  if (auto problem = panelIdProblem(id)) return {std::nullopt, std::move(*problem)};
  if (auto problem = panelNameProblem(name)) return {std::nullopt, std::move(*problem)};
  const fs::path store = storePath(id);
  struct stat before;
  if (::lstat(store.c_str(), &before) != 0 && errno == ENOENT)
    return {std::nullopt, "there is no panel " + std::string(id)};
  if (std::string error = importer::renamePanel(store.string(), name); !error.empty())
    return {std::nullopt, withoutFolder(std::move(error))};
  // The store keeps the modification time of its import, which orders the
  // imports of one second.
  const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
  ::utimensat(AT_FDCWD, store.c_str(), times, AT_SYMLINK_NOFOLLOW);
  // Read back from the store, so the caller gets the name as saved. If this read fails, the error
  // is returned although the new name is already written.
  PanelEntry renamed = entry(id);
  if (!renamed.info) return {std::nullopt, std::move(renamed.error)};
  return {std::move(renamed), {}};
}

PanelLibrary::Removed PanelLibrary::remove(std::string_view id) {
  Removed removed;
  if (auto problem = panelIdProblem(id)) {
    removed.error = std::move(*problem);
    return removed;
  }
  // One rename takes the panel out of the library; what belongs to it goes
  // after, and a start after a kill finishes what a removal began.
  const std::string store = storePath(id).string();
  // In the same folder as the store, so the rename is a single step that either happens or does
  // not.
  const std::string marker = (folder_ / (std::string(id).append(removingSuffix))).string();
  if (::rename(store.c_str(), marker.c_str()) != 0) {
    removed.error = errno == ENOENT ? "there is no panel " + std::string(id)
                                    : std::string(id) + ".tvpa cannot be deleted: " + reason();
    return removed;
  }
  // Puts the rename on disk before the deletions start; otherwise a power loss could bring the
  // store back under its old name with its log gone.
  syncFolder(folder_);
  removed.removed = true;
  removed.outreachLog = finishRemoval(id);
  return removed;
}

// Draws again when an id is taken, and gives up after eight tries or when no random bytes can be
// read. A leftover log counts as taken, since the new panel would inherit it, and so does a
// `.removing` file, since the next prepare would delete the new panel's log. Nothing is reserved
// here; the import job's O_EXCL refuses an importing file made in the meantime.
std::optional<std::string> PanelLibrary::newId() const {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::optional<std::string> id = drawPanelId();
    if (!id) return std::nullopt;
    std::error_code ignored;
    if (!fs::exists(fs::symlink_status(storePath(*id), ignored)) &&
        !fs::exists(fs::symlink_status(importingPath(*id), ignored)) &&
        !fs::exists(fs::symlink_status(outreachLogPath(*id), ignored)) &&
        !fs::exists(fs::symlink_status(folder_ / (*id + std::string(removingSuffix)), ignored)))
      return id;
  }
  return std::nullopt;
}

}  // namespace tavrin::desktop
