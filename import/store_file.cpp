#include "store_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "sqlite_statement.h"
#include "store_schema.h"

namespace tavrin::importer {
namespace {

constexpr int ownerOnly = S_IRUSR | S_IWUSR;

std::string reason() { return std::strerror(errno); }

// Makes an existing file owner-only; a file that is not there is left so.
bool restrictToOwner(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  if (!S_ISREG(status.st_mode)) return false;
  return (status.st_mode & 0777) == ownerOnly || ::chmod(path.c_str(), ownerOnly) == 0;
}

// The name SQLite is given for `path`: its folder as the system resolves it
// (links above the file followed, as a symlinked home needs) and the file's
// own name, so that SQLITE_OPEN_NOFOLLOW, which refuses a link anywhere in
// the name, refuses only a file that is itself a link.
std::optional<std::string> sqliteName(const std::string& path, std::string& error) {
  const std::filesystem::path given(path);
  const std::string name = given.filename().string();
  if (name.empty() || name == "." || name == "..") {
    error = path + " is not a regular file";
    return std::nullopt;
  }
  const std::string folder = given.has_parent_path() ? given.parent_path().string() : std::string(".");
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  if (!resolved) {
    error = path + " cannot be read: " + reason();
    return std::nullopt;
  }
  std::string full = resolved.get();
  if (!full.ends_with('/')) full += '/';
  return full + name;
}

// The name SQLite is given for a store that must be there already, as a
// regular file.
std::optional<std::string> existingStoreName(const std::string& path, std::string& error) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) {
    error = path + (errno == ENOENT ? " does not exist" : " cannot be read: " + reason());
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + " is not a regular file";
    return std::nullopt;
  }
  return sqliteName(path, error);
}

// The resolved name as an SQLite URI naming the file immutable: read without
// locks or shared memory, which a reader that may not write cannot make.
std::string immutableUri(const std::string& resolved) {
  std::string uri = "file://";
  for (const char c : resolved) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  return uri + "?immutable=1";
}

// A store may come from anywhere (a copied or crafted file): whatever its
// schema holds, no trigger or view of it runs and no function it names is
// trusted, and a damaged page is found as it is read.
int harden(sqlite3* db) {
  constexpr std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                              {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                              {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                              {SQLITE_DBCONFIG_ENABLE_VIEW, 0}};
  for (const auto& [option, value] : settings) {
    if (const int code = sqlite3_db_config(db, option, value, nullptr); code != SQLITE_OK) return code;
  }
  return exec(db, "PRAGMA cell_size_check = ON");
}

// Opens `name` with the store's settings; the failure's code, or SQLITE_OK.
int connect(const std::string& name, int flags, StoreConnection& connection) {
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
  connection = StoreConnection(db);
  if (code != SQLITE_OK) return code;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 1000);
  return harden(db);
}

// Takes the import lock of the file at `path`, making the file (owner-only)
// when there is none. Fails when another import holds it.
std::optional<ImportLock> lockForImport(const std::string& path, WritableStore& store) {
  // A file removed by the import that held it before is no longer the store:
  // taken again, a few times, before giving up.
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ownerOnly);
    const bool created = fd >= 0;
    if (!created) {
      if (errno != EEXIST) {
        store.error = path + " cannot be created: " + reason();
        return std::nullopt;
      }
      struct stat status;
      if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // A FIFO would block the open for ever, a device swallow what is
        // written, a link lead elsewhere.
        store.error = path + " is not a regular file";
        return std::nullopt;
      }
      fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ENOENT) continue;
        store.error = path + (errno == ELOOP ? " is not a regular file" : " cannot be read: " + reason());
        return std::nullopt;
      }
    }
    ImportLock lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      store.error = errno == EWOULDBLOCK
                        ? path + ": the panel store is in use by another import; the store is unchanged"
                        : path + " cannot be locked for the import: " + reason();
      return std::nullopt;
    }
    struct stat held, named;
    if (::fstat(fd, &held) != 0) {
      store.error = path + " cannot be read: " + reason();
      return std::nullopt;
    }
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) continue;
    if (!S_ISREG(held.st_mode)) {
      store.error = path + " is not a regular file";
      return std::nullopt;
    }
    store.created = created;
    store.wasEmpty = held.st_size == 0;
    return lock;
  }
  store.error = path + ": the panel store is in use by another import; the store is unchanged";
  return std::nullopt;
}

}  // namespace

ImportLock::~ImportLock() {
  if (fd_ >= 0) ::close(fd_);
}

WritableStore openForImport(const std::string& path, bool lockHeld) {
  WritableStore store;
  if (lockHeld) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
      store.error = path + " cannot be read: " + reason();
      return store;
    }
    if (!S_ISREG(status.st_mode)) {
      store.error = path + " is not a regular file";
      return store;
    }
    store.wasEmpty = status.st_size == 0;
  } else {
    std::optional<ImportLock> lock = lockForImport(path, store);
    if (!lock) return store;
    store.lock = std::move(*lock);
  }

  const auto fail = [&](std::string why) {
    store.connection.close();
    restoreUnfilled(path, store);
    store.error = path + ": " + why;
    return std::move(store);
  };
  std::string unnamed;
  const std::optional<std::string> name = sqliteName(path, unnamed);
  if (!name) {
    restoreUnfilled(path, store);
    store.error = std::move(unnamed);
    return store;
  }
  int code = connect(*name, SQLITE_OPEN_READWRITE, store.connection);
  sqlite3* db = store.connection.get();
  if (code != SQLITE_OK) return fail(describe(db, code, "the panel store cannot be opened"));
  if (sqlite3_db_readonly(db, "main") == 1) return fail(describe(db, SQLITE_READONLY, ""));

  // Nothing is written before the file is known to be empty or a panel store.
  const StoreCheck check = checkStore(db);
  if (!check.kind) return fail(describe(db, check.code, "the panel store cannot be read"));
  if (*check.kind != StoreKind::empty && *check.kind != StoreKind::current && *check.kind != StoreKind::older)
    return fail(refusal(check));
  store.isNew = *check.kind == StoreKind::empty;
  store.older = *check.kind == StoreKind::older;

  for (const char* suffix : {"", "-wal", "-shm"}) {
    if (!restrictToOwner(path + suffix)) return fail("cannot make " + path + suffix + " readable by its owner only");
  }
  // Large pages: an import writes a few hundred bytes per resource, in order.
  if (store.isNew && (code = exec(db, "PRAGMA page_size = 65536")) != SQLITE_OK)
    return fail(describe(db, code, "the panel store cannot be opened for writing"));
  // Write-ahead log; full synchronisation makes the import's one commit
  // durable (the log is synced once, at the commit).
  if ((code = exec(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK ||
      (code = exec(db, "PRAGMA synchronous = FULL")) != SQLITE_OK ||
      (code = exec(db, "PRAGMA cache_size = -65536")) != SQLITE_OK) {
    return fail(describe(db, code, "the panel store cannot be opened for writing"));
  }
  return store;
}

void restoreUnfilled(const std::string& path, const WritableStore& store) {
  if (store.created) {
    ::unlink((path + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    ::unlink(path.c_str());
  } else if (store.wasEmpty) {
    ::unlink((path + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    if (const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
      if (::ftruncate(fd, 0) != 0) {
        // Left as SQLite wrote it: an empty database, still no panel.
      }
      ::close(fd);
    }
  }
}

OpenedStore openForReading(const std::string& path) {
  OpenedStore store;
  const std::optional<std::string> name = existingStoreName(path, store.error);
  if (!name) return store;
  StoreCheck check;
  const auto open = [&](const std::string& as, int extraFlags) {
    check = StoreCheck{};
    check.code = connect(as, SQLITE_OPEN_READONLY | extraFlags, store.connection);
    if (check.code == SQLITE_OK) check = checkStore(store.connection.get());
  };
  open(*name, 0);
  // A reader that may not write beside the file cannot make the write-ahead
  // log's shared memory; without a log beside it the file holds everything.
  const int failure = check.code & 0xFF;
  if (!check.kind && (failure == SQLITE_READONLY || failure == SQLITE_CANTOPEN) &&
      ::access((path + "-wal").c_str(), F_OK) != 0) {
    open(immutableUri(*name), SQLITE_OPEN_URI);
  }
  store.version = check.version;
  if (!check.kind || (*check.kind != StoreKind::current && *check.kind != StoreKind::older)) {
    store.error =
        path + ": " +
        (check.kind ? refusal(check) : describe(store.connection.get(), check.code, "the panel store cannot be read"));
    store.connection.close();
  }
  return store;
}

OpenedStore openForRename(const std::string& path) {
  OpenedStore store;
  const std::optional<std::string> name = existingStoreName(path, store.error);
  if (!name) return store;
  const int code = connect(*name, SQLITE_OPEN_READWRITE, store.connection);
  sqlite3* db = store.connection.get();
  const auto fail = [&](std::string why) {
    store.error = path + ": " + why;
    store.connection.close();
    return std::move(store);
  };
  if (code != SQLITE_OK) return fail(describe(db, code, "the panel store cannot be opened"));
  if (sqlite3_db_readonly(db, "main") == 1) return fail(describe(db, SQLITE_READONLY, ""));
  // Nothing is written unless the file is a panel store of this version.
  const StoreCheck check = checkStore(db);
  if (!check.kind) return fail(describe(db, check.code, "the panel store cannot be read"));
  if (*check.kind != StoreKind::current && *check.kind != StoreKind::older) return fail(refusal(check));
  return store;
}

}  // namespace tavrin::importer
