/*
 * Runs SQL text and words SQLite's result codes for the user. One runner hands over the whole text
 * at once; the other prepares it statement by statement, because a parameter has to be bound in
 * each. Both return SQLITE_OK on success, and describe turns any other code into a sentence.
 */
#include "sqlite_access.h"

namespace tavrin::outreach {

int exec(sqlite3* db, std::string_view sql) {
  return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

int execBound(sqlite3* db, std::string_view sql, const char* name, const std::optional<std::string>& value) {
  const std::string text(sql);
  const char* next = text.c_str();
  while (*next) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int code = sqlite3_prepare_v2(db, next, -1, &statement, &tail);
    next = tail;
    if (code != SQLITE_OK) return code;
    if (!statement) continue;  // white space or a comment
    // Index 0 means this statement lacks the parameter; one left unbound reads as NULL.
    if (const int index = sqlite3_bind_parameter_index(statement, name); index > 0 && value)
      code = sqlite3_bind_text(statement, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    if (code == SQLITE_OK)
      while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
      }
    sqlite3_finalize(statement);
    // Stops at the first failure. Statements already run stay in effect unless the caller has a
    // transaction open to roll back.
    if (code != SQLITE_DONE) return code;
  }
  return SQLITE_OK;
}

std::string describe(sqlite3* db, int code, std::string_view doing) {
  // The low byte is the primary code, so an extended one such as SQLITE_BUSY_SNAPSHOT (517) falls
  // under SQLITE_BUSY (5).
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "the outreach log is locked by another program";
    case SQLITE_READONLY:
    case SQLITE_PERM: return "the outreach log file cannot be written (read-only)";
    case SQLITE_CANTOPEN: return "the outreach log file cannot be opened";
    case SQLITE_NOTADB: return "the outreach log file is not a database";
    case SQLITE_CORRUPT: return "the outreach log file is damaged";
    case SQLITE_FULL: return "the disk is full";
    default: break;
  }
  return std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

}  // namespace tavrin::outreach
