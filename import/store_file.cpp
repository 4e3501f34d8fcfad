#include "store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "sqlite_statement.h"
#include "store_schema.h"

namespace tavrin::importer {
namespace {

constexpr int ownerOnly = S_IRUSR | S_IWUSR;

// Makes an existing file owner-only; a file that is not there is left so.
bool restrictToOwner(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  if (!S_ISREG(status.st_mode)) return false;
  return (status.st_mode & 0777) == ownerOnly || ::chmod(path.c_str(), ownerOnly) == 0;
}

// The path as an SQLite URI naming the file immutable: read without locks or
// shared memory, which a reader that may not write cannot make.
std::string immutableUri(const std::string& path) {
  std::error_code ignored;
  std::string uri = "file://";
  for (const char c : std::filesystem::absolute(path, ignored).string()) {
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

}  // namespace

WritableStore openForImport(const std::string& path) {
  WritableStore store;
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0) {
    // A FIFO would block the open for ever, a device swallow what is written,
    // a link lead elsewhere.
    if (!S_ISREG(status.st_mode)) {
      store.error = path + " is not a regular file";
      return store;
    }
    store.wasEmpty = status.st_size == 0;
  } else if (errno == ENOENT) {
    // Created owner-only before SQLite opens it; SQLite gives its write-ahead
    // log and shared memory the database file's permissions.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ownerOnly);
    if (fd < 0) {
      store.error = path + " cannot be created: " + std::strerror(errno);
      return store;
    }
    ::close(fd);
    store.created = true;
  } else {
    store.error = path + " cannot be read: " + std::strerror(errno);
    return store;
  }

  sqlite3* db = nullptr;
  int code =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
  store.connection = StoreConnection(db);
  const auto fail = [&](std::string reason) {
    store.connection.close();
    restoreUnfilled(path, store);
    store.error = path + ": " + reason;
    return std::move(store);
  };
  if (code != SQLITE_OK) return fail(describe(db, code, "the panel store cannot be opened"));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 1000);
  if (sqlite3_db_readonly(db, "main") == 1) return fail(describe(db, SQLITE_READONLY, ""));

  // Nothing is written before the file is known to be empty or a panel store.
  const StoreCheck check = checkStore(db);
  if (!check.kind) return fail(describe(db, check.code, "the panel store cannot be read"));
  if (*check.kind != StoreKind::empty && *check.kind != StoreKind::current) return fail(refusal(check));
  store.isNew = *check.kind == StoreKind::empty;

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

ReadableStore openForReading(const std::string& path) {
  ReadableStore store;
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) {
    store.error =
        path + (errno == ENOENT ? " does not exist" : std::string(" cannot be read: ") + std::strerror(errno));
    return store;
  }
  if (!S_ISREG(status.st_mode)) {
    store.error = path + " is not a regular file";
    return store;
  }
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  StoreCheck check;
  const auto connect = [&](const std::string& name, int extraFlags) {
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(name.c_str(), &db, flags | extraFlags, nullptr);
    store.connection = StoreConnection(db);
    if (code != SQLITE_OK) {
      check = StoreCheck{};
      check.code = code;
      return;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);
    check = checkStore(db);
  };
  connect(path, 0);
  // A reader that may not write beside the file cannot make the write-ahead
  // log's shared memory; without a log beside it the file holds everything.
  const int failure = check.code & 0xFF;
  if (!check.kind && (failure == SQLITE_READONLY || failure == SQLITE_CANTOPEN) &&
      ::access((path + "-wal").c_str(), F_OK) != 0) {
    connect(immutableUri(path), SQLITE_OPEN_URI);
  }
  if (!check.kind || *check.kind != StoreKind::current) {
    store.error =
        path + ": " +
        (check.kind ? refusal(check) : describe(store.connection.get(), check.code, "the panel store cannot be read"));
    store.connection.close();
  }
  return store;
}

}  // namespace tavrin::importer
