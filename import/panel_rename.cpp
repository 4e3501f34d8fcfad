/*
 * Changes the stored panel's name in one update, after the same name check an import makes; the
 * result is empty on success and otherwise the error text.
 */
#include "sqlite_statement.h"
#include "store_file.h"
#include "store_schema.h"
#include "tavrin/import/panel_store.h"

namespace tavrin::importer {

std::string renamePanel(const std::string& storePath, std::string_view name) {
  if (auto problem = panelNameProblem(name)) return *problem;
  OpenedStore store = openForRename(storePath);
  if (!store.error.empty()) return store.error;
  sqlite3* db = store.connection.get();
  Statement rename(db, "UPDATE panel SET name = ?1 WHERE id = 1");
  if (!rename) return storePath + ": " + describe(db, sqlite3_errcode(db), "the panel store cannot be written");
  rename.text(1, name);
  if (const int code = rename.run(); code != SQLITE_OK)
    return storePath + ": " + describe(db, code, "the panel store cannot be written");
  // An update that matches no row still succeeds in SQLite, so the change count tells whether
  // there was a panel.
  if (sqlite3_changes(db) != 1) return storePath + ": the panel store holds no panel";
  // The change moves into the database file, and the log is emptied.
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  // The checkpoint's result is not used: the new name is already committed.
  return {};
}

}  // namespace tavrin::importer
