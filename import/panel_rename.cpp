#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "sqlite_statement.h"
#include "store_file.h"
#include "store_schema.h"
#include "tavrin/import/panel_store.h"

namespace tavrin::importer {

std::string renamePanel(const std::string& storePath, std::string_view name) {
  if (name.empty()) return "the panel's name is empty";
  struct stat status;
  if (::lstat(storePath.c_str(), &status) != 0)
    return storePath + (errno == ENOENT ? " does not exist" : std::string(" cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return storePath + " is not a regular file";

  sqlite3* raw = nullptr;
  int code = sqlite3_open_v2(storePath.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
  StoreConnection store(raw);
  sqlite3* db = store.get();
  if (code != SQLITE_OK) return storePath + ": " + describe(db, code, "the panel store cannot be opened");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 1000);
  if (sqlite3_db_readonly(db, "main") == 1) return storePath + ": " + describe(db, SQLITE_READONLY, "");

  // Nothing is written unless the file is a panel store of this version.
  const StoreCheck check = checkStore(db);
  if (!check.kind) return storePath + ": " + describe(db, check.code, "the panel store cannot be read");
  if (*check.kind != StoreKind::current) return storePath + ": " + refusal(check);

  Statement rename(db, "UPDATE panel SET name = ?1 WHERE id = 1");
  if (!rename) return storePath + ": " + describe(db, sqlite3_errcode(db), "the panel store cannot be written");
  rename.text(1, name);
  if ((code = rename.run()) != SQLITE_OK)
    return storePath + ": " + describe(db, code, "the panel store cannot be written");
  if (sqlite3_changes(db) != 1) return storePath + ": the panel store holds no panel";
  // The change moves into the database file, and the log is emptied.
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  return {};
}

}  // namespace tavrin::importer
