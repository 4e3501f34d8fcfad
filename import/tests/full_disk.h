/*
 * Wraps SQLite's default VFS in one that becomes the default itself, so code that opens a database
 * without naming a VFS goes through it. Opening a file notes from the flags whether it is a
 * database or a write-ahead log. A write to a log records its database's name, and a later write
 * to a database so recorded gets SQLITE_FULL. Other file calls pass to the real file. The wrapped
 * VFS, the recorded names and the refusal flag are static, so one instance may live at a time, and
 * connections opened through it must be closed before it goes.
 */
#pragma once
// A disk that fills up at one step: while an instance lives, SQLite's default
// file system fails every write to a database file (not to its log) once its
// write-ahead log has been written. An import's commit then lands in its log
// and the checkpoint that moves it into the file finds the disk full, as a
// store filling a small disk does.
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace tavrin::importer::testing {

class FullDiskAtCheckpoint {
 public:
  FullDiskAtCheckpoint() {
    base_ = sqlite3_vfs_find(nullptr);
    // The copy keeps the default's other callbacks and its pAppData, so deletes and path lookups
    // still run the default's code.
    vfs_ = *base_;
    vfs_.pNext = nullptr;
    vfs_.zName = "tavrin-full-disk-at-checkpoint";
    // SQLite allocates this many bytes per handle: the wrapper's header, then room for the real
    // file's own handle.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.xOpen = &open;
    logged().clear();
    refused_ = false;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FullDiskAtCheckpoint() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
  }
  // SQLite holds the address of vfs_ while it is registered, so the object must stay where it is.
  FullDiskAtCheckpoint(const FullDiskAtCheckpoint&) = delete;
  FullDiskAtCheckpoint& operator=(const FullDiskAtCheckpoint&) = delete;

  // Whether a database file's write was refused.
  static bool refused() { return refused_; }

 private:
  // base has to come first: SQLite hands back a sqlite3_file pointer and of() casts it to File.
  struct File {
    sqlite3_file base;
    bool database;
    bool log;
    const char* name;  // SQLite keeps it until the file is closed
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

  static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = of(file);
    // While pMethods is null SQLite won't call xClose on this handle, so a failed open has to
    // close the real file here.
    f->base.pMethods = nullptr;
    const int code = base_->xOpen(base_, name, f->real(), flags, outFlags);
    if (code != SQLITE_OK) {
      if (f->real()->pMethods) f->real()->pMethods->xClose(f->real());
      return code;
    }
    f->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    f->log = (flags & SQLITE_OPEN_WAL) != 0;
    f->name = name;
    f->base.pMethods = &methods;
    return SQLITE_OK;
  }
  static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    File* f = of(file);
    if (f->log && f->name) {
      std::lock_guard lock(mutex());
      const std::string log = f->name;
      // The log "/tmp/a/new.db-wal" has 17 characters, so the first 13 are kept: "/tmp/a/new.db",
      // the name its database is opened under.
      logged().insert(log.substr(0, log.size() - 4));  // without "-wal"
    }
    bool full = false;
    // Until its log is first written a database takes writes as usual; from then on it is refused
    // for the instance's life.
    if (f->database && f->name) {
      std::lock_guard lock(mutex());
      full = logged().contains(f->name);
    }
    if (full) {
      refused_ = true;
      return SQLITE_FULL;
    }
    return f->real()->pMethods->xWrite(f->real(), data, amount, offset);
  }

  // Version 3 tells SQLite that the table also has the shared-memory and memory-map entries. The
  // entries go by position, in the order sqlite3_io_methods declares them.
  static inline const sqlite3_io_methods methods = {
      3,
      [](sqlite3_file* f) {
        const int code = of(f)->real()->pMethods->xClose(of(f)->real());
        f->pMethods = nullptr;
        return code;
      },
      [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        return of(f)->real()->pMethods->xRead(of(f)->real(), data, amount, offset);
      },
      &write,
      [](sqlite3_file* f, sqlite3_int64 size) { return of(f)->real()->pMethods->xTruncate(of(f)->real(), size); },
      [](sqlite3_file* f, int flags) { return of(f)->real()->pMethods->xSync(of(f)->real(), flags); },
      [](sqlite3_file* f, sqlite3_int64* size) { return of(f)->real()->pMethods->xFileSize(of(f)->real(), size); },
      [](sqlite3_file* f, int level) { return of(f)->real()->pMethods->xLock(of(f)->real(), level); },
      [](sqlite3_file* f, int level) { return of(f)->real()->pMethods->xUnlock(of(f)->real(), level); },
      [](sqlite3_file* f, int* out) { return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out); },
      [](sqlite3_file* f, int op, void* arg) { return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg); },
      [](sqlite3_file* f) { return of(f)->real()->pMethods->xSectorSize(of(f)->real()); },
      [](sqlite3_file* f) { return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real()); },
      [](sqlite3_file* f, int page, int size, int extend, void volatile** at) {
        return of(f)->real()->pMethods->xShmMap(of(f)->real(), page, size, extend, at);
      },
      [](sqlite3_file* f, int offset, int n, int flags) {
        return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
      },
      [](sqlite3_file* f) { of(f)->real()->pMethods->xShmBarrier(of(f)->real()); },
      [](sqlite3_file* f, int remove) { return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), remove); },
      [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** at) {
        return of(f)->real()->pMethods->xFetch(of(f)->real(), offset, amount, at);
      },
      [](sqlite3_file* f, sqlite3_int64 offset, void* at) {
        return of(f)->real()->pMethods->xUnfetch(of(f)->real(), offset, at);
      },
  };

  static inline sqlite3_vfs* base_ = nullptr;
  // The databases whose log has been written.
  static std::set<std::string>& logged() {
    static std::set<std::string> names;
    return names;
  }
  // Guards logged(); refused_ is atomic because refused() reads it without this lock.
  static std::mutex& mutex() {
    static std::mutex lock;
    return lock;
  }
  static inline std::atomic<bool> refused_{false};
  sqlite3_vfs vfs_{};
};

}  // namespace tavrin::importer::testing
