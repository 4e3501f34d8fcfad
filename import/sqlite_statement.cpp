/*
 * Runs SQL text and words SQLite failures for the user, falling back to SQLite's own message.
 */
#include "sqlite_statement.h"

namespace tavrin::importer {

// Stops at the first failing statement; exec itself does not undo those before it.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string describe(sqlite3* db, int code, std::string_view doing) {
  // The low byte is the primary code: the extended SQLITE_IOERR_READ, 266, gives 10, SQLITE_IOERR.
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "the panel store is in use by another program";
    case SQLITE_READONLY:
    case SQLITE_PERM: return "the panel store cannot be written (read-only)";
    case SQLITE_CANTOPEN: return "the panel store cannot be opened";
    case SQLITE_NOTADB: return "the file is not a panel store";
    case SQLITE_CORRUPT: return "the panel store is damaged";
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_IOERR: return std::string(doing) + ": input/output error";
    default: break;
  }
  // sqlite3_errmsg reflects the connection's latest call, not `code`, so describe a failure before
  // using db again.
  return std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

}  // namespace tavrin::importer
