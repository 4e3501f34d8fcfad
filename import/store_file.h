#pragma once
// Opening the panel store's file: only a regular file, created owner-only,
// and only a panel store (or an empty file) is ever written.
#include <sqlite3.h>

#include <string>

namespace tavrin::importer {

// A connection closed with its owner.
class StoreConnection {
 public:
  StoreConnection() = default;
  explicit StoreConnection(sqlite3* db) : db_(db) {}
  ~StoreConnection() { sqlite3_close(db_); }
  StoreConnection(StoreConnection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  StoreConnection& operator=(StoreConnection&& other) noexcept {
    std::swap(db_, other.db_);
    return *this;
  }
  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  void close() {
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// An import's hold on its store file (flock, which SQLite's own POSIX locks
// do not see): two imports of one store never run at once, and only the one
// holding it puts the file back after a failure.
class ImportLock {
 public:
  ImportLock() = default;
  explicit ImportLock(int fd) : fd_(fd) {}
  ~ImportLock();
  ImportLock(ImportLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ImportLock& operator=(ImportLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }

 private:
  int fd_ = -1;
};

// A store opened for an import. `isNew` when the file had no tables, and how
// to put the file back as it was should the import fail: removed when this
// open created it, emptied when it was an empty file.
struct WritableStore {
  // Declared first, so released last: closing its descriptor while SQLite
  // still held the file would drop SQLite's own locks.
  ImportLock lock;
  StoreConnection connection;
  bool isNew = false;
  bool older = false;  // a store of version 1, whose tables the import replaces
  bool created = false;
  bool wasEmpty = false;
  std::string error;  // set when the store cannot be written; nothing was touched
};
// `lockHeld` when the caller already holds the file's import lock (it made
// the file and locked it itself).
WritableStore openForImport(const std::string& path, bool lockHeld = false);

// Puts back a file that an import failed to fill: removes it (and its
// write-ahead log and shared memory) when the import created it, or empties
// it when it was empty before. Only while the import lock is held.
void restoreUnfilled(const std::string& path, const WritableStore& store);

// A store that is there already, opened once checked to be a panel store of
// this version; otherwise why not.
struct OpenedStore {
  StoreConnection connection;
  std::string error;
  int version = 0;  // the schema version read
};
// Read-only.
OpenedStore openForReading(const std::string& path);
// To change its panel's name.
OpenedStore openForRename(const std::string& path);

}  // namespace tavrin::importer
