#include "sqlite_access.h"

namespace tavrin::outreach {

int exec(sqlite3* db, std::string_view sql) {
  return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

std::string describe(sqlite3* db, int code, std::string_view doing) {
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
