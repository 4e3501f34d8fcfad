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

// A store opened for an import. `isNew` when the file had no tables, and how
// to put the file back as it was should the import fail: removed when this
// open created it, emptied when it was an empty file.
struct WritableStore {
  StoreConnection connection;
  bool isNew = false;
  bool created = false;
  bool wasEmpty = false;
  std::string error;  // set when the store cannot be written; nothing was touched
};
WritableStore openForImport(const std::string& path);

// Puts back a file that an import failed to fill: removes it (and its
// write-ahead log and shared memory) when the import created it, or empties
// it when it was empty before.
void restoreUnfilled(const std::string& path, const WritableStore& store);

// A store opened read-only, once checked to be a panel store of this version.
struct ReadableStore {
  StoreConnection connection;
  std::string error;
};
ReadableStore openForReading(const std::string& path);

}  // namespace tavrin::importer
