#include "tavrin/outreach/outreach_store.h"

#include <sqlite3.h>

#include <array>
#include <utility>

namespace tavrin::outreach {
namespace {

// Each step takes the schema from the version before it to the next; a file
// of version N runs steps N … end. Version 0 is a new, empty file.
constexpr std::array<std::string_view, outreachSchemaVersion> migrations = {
    R"SQL(
CREATE TABLE outreach_event (
  id INTEGER PRIMARY KEY,
  seed INTEGER NOT NULL CHECK (seed BETWEEN 0 AND 1000000000),
  row_id TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('contacted', 'letter_sent', 'scheduled', 'declined', 'deferred',
                                     'completed_elsewhere', 'note')),
  event_date TEXT CHECK (event_date IS NULL OR event_date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 1000),
  recorded_at TEXT NOT NULL
);
CREATE INDEX outreach_event_by_row ON outreach_event (seed, row_id, id);
CREATE TRIGGER outreach_event_kept_as_recorded BEFORE UPDATE ON outreach_event
BEGIN SELECT RAISE(ABORT, 'outreach events are never changed'); END;
CREATE TRIGGER outreach_event_never_deleted BEFORE DELETE ON outreach_event
BEGIN SELECT RAISE(ABORT, 'outreach events are never deleted'); END;
)SQL",
};

// Closes a statement however the function using it ends.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement(sqlite3* db, std::string_view sql) {
    sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
  }
  ~Statement() { sqlite3_finalize(handle); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void bind(int index, std::string_view text) {
    sqlite3_bind_text(handle, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bind(int index, std::int64_t value) { sqlite3_bind_int64(handle, index, value); }
  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(handle, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), sqlite3_column_bytes(handle, column)) : "";
  }
};

// What a failed open or write means to the user.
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

int exec(sqlite3* db, std::string_view sql) {
  return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

std::optional<int> singleInteger(sqlite3* db, std::string_view sql, int& code) {
  Statement statement(db, sql);
  if (!statement.handle) {
    code = sqlite3_errcode(db);
    return std::nullopt;
  }
  code = sqlite3_step(statement.handle);
  if (code != SQLITE_ROW) return std::nullopt;
  code = SQLITE_OK;
  return sqlite3_column_int(statement.handle, 0);
}

std::vector<OutreachEvent> readEvents(sqlite3* db, std::string_view sql, std::optional<std::int64_t> seed,
                                      std::optional<std::string_view> rowId = std::nullopt) {
  std::vector<OutreachEvent> events;
  if (!db) return events;
  Statement statement(db, sql);
  if (!statement.handle) return events;
  if (seed) statement.bind(1, *seed);
  if (rowId) statement.bind(2, *rowId);
  while (sqlite3_step(statement.handle) == SQLITE_ROW) {
    OutreachEvent event;
    event.id = sqlite3_column_int64(statement.handle, 0);
    event.seed = static_cast<std::uint32_t>(sqlite3_column_int64(statement.handle, 1));
    event.rowId = statement.text(2);
    event.kind = statement.text(3);
    if (sqlite3_column_type(statement.handle, 4) != SQLITE_NULL) event.date = statement.text(4);
    event.note = statement.text(5);
    event.recordedAt = statement.text(6);
    events.push_back(std::move(event));
  }
  return events;
}

constexpr std::string_view columns = "id, seed, row_id, kind, event_date, note, recorded_at";

}  // namespace

OutreachStore OutreachStore::open(const std::filesystem::path& path, Access access) {
  OutreachStore store;
  sqlite3* db = nullptr;
  const int flags = access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX, nullptr);
  const auto fail = [&](std::string reason) {
    store.reason_ = std::move(reason);
    sqlite3_close(db);
    return std::move(store);
  };
  if (code != SQLITE_OK) return fail(describe(db, code, "the outreach log cannot be opened"));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 250);
  if (access == Access::readWrite && sqlite3_db_readonly(db, "main") == 1) {
    return fail("the outreach log file cannot be written (read-only)");
  }

  // Reading the version is the first access to the file: a file that is not a
  // database, is damaged or is locked says so here.
  auto version = singleInteger(db, "PRAGMA user_version", code);
  if (!version) return fail(describe(db, code, "the outreach log cannot be read"));
  if (*version > outreachSchemaVersion) {
    return fail("the outreach log was written by a newer version of Tavrin Health (schema " + std::to_string(*version) +
                "; this version reads up to " + std::to_string(outreachSchemaVersion) + ")");
  }
  auto check = singleInteger(db, "SELECT quick_check = 'ok' FROM pragma_quick_check", code);
  if (!check || *check != 1)
    return fail(code != SQLITE_OK ? describe(db, code, "the outreach log cannot be read")
                                  : "the outreach log file is damaged");
  if (*version == 0) {
    // A version-0 file is this program's only if it is empty: anything else
    // is somebody else's database, which is never written to.
    auto tables = singleInteger(db, "SELECT count(*) FROM sqlite_schema", code);
    if (!tables) return fail(describe(db, code, "the outreach log cannot be read"));
    if (*tables != 0) return fail("the file is another program's database, not an outreach log");
    if (access == Access::readOnly) return fail("the outreach log is empty");
  }

  if (access == Access::readWrite) {
    // Write-ahead log with full synchronisation: a committed event survives a
    // crash of the program or the machine.
    if ((code = exec(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK ||
        (code = exec(db, "PRAGMA synchronous = FULL")) != SQLITE_OK) {
      return fail(describe(db, code, "the outreach log cannot be opened for writing"));
    }
    for (int from = *version; from < outreachSchemaVersion; ++from) {
      std::string step = "BEGIN IMMEDIATE;\n";
      step += migrations[static_cast<std::size_t>(from)];
      step += "PRAGMA user_version = " + std::to_string(from + 1) + ";\nCOMMIT;";
      if ((code = exec(db, step)) != SQLITE_OK) {
        exec(db, "ROLLBACK");
        return fail(describe(db, code, "the outreach log cannot be brought up to date"));
      }
    }
  } else if (*version < outreachSchemaVersion) {
    return fail("the outreach log was written by an older version and is read-only here");
  }
  store.db_ = db;
  return store;
}

OutreachStore::OutreachStore(OutreachStore&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), reason_(std::move(other.reason_)) {}

OutreachStore& OutreachStore::operator=(OutreachStore&& other) noexcept {
  if (this != &other) {
    sqlite3_close(db_);
    db_ = std::exchange(other.db_, nullptr);
    reason_ = std::move(other.reason_);
  }
  return *this;
}

OutreachStore::~OutreachStore() { sqlite3_close(db_); }

OutreachStore::Recorded OutreachStore::record(const NewOutreachEvent& event, std::string_view recordedAt,
                                              const RowExists& rowExists) {
  if (!db_) return {std::nullopt, "the outreach log is unavailable: " + reason_};
  if (auto problem = outreachEventProblem(event, rowExists)) return {std::nullopt, *problem};

  OutreachEvent stored{0,
                       static_cast<std::uint32_t>(event.seed),
                       event.rowId,
                       event.kind,
                       event.date,
                       event.note,
                       std::string(recordedAt)};
  int code = exec(db_, "BEGIN IMMEDIATE");
  if (code == SQLITE_OK) {
    Statement insert(db_,
                     "INSERT INTO outreach_event (seed, row_id, kind, event_date, note, recorded_at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!insert.handle) {
      code = sqlite3_errcode(db_);
    } else {
      insert.bind(1, static_cast<std::int64_t>(stored.seed));
      insert.bind(2, stored.rowId);
      insert.bind(3, stored.kind);
      if (stored.date) insert.bind(4, *stored.date);
      insert.bind(5, stored.note);
      insert.bind(6, stored.recordedAt);
      code = sqlite3_step(insert.handle);
      if (code == SQLITE_DONE) code = SQLITE_OK;
    }
    if (code == SQLITE_OK) {
      stored.id = sqlite3_last_insert_rowid(db_);
      code = exec(db_, "COMMIT");
    }
  }
  if (code != SQLITE_OK) {
    const std::string error = describe(db_, code, "the event was not recorded");
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    return {std::nullopt, error + "; nothing was recorded"};
  }
  return {std::move(stored), {}};
}

std::vector<OutreachEvent> OutreachStore::eventsForRow(std::uint32_t seed, std::string_view rowId) const {
  return readEvents(db_,
                    std::string("SELECT ") + std::string(columns) +
                        " FROM outreach_event WHERE seed = ?1 AND row_id = ?2 ORDER BY id DESC",
                    seed, rowId);
}

std::vector<OutreachEvent> OutreachStore::latestForPanel(std::uint32_t seed) const {
  // The index on (seed, row_id, id) gives each row's newest event directly.
  return readEvents(db_,
                    std::string("SELECT ") + std::string(columns) +
                        " FROM outreach_event WHERE id IN (SELECT max(id) FROM outreach_event WHERE seed = ?1 "
                        "GROUP BY row_id) ORDER BY row_id",
                    seed);
}

std::vector<OutreachEvent> OutreachStore::events(std::optional<std::uint32_t> seed) const {
  const std::string select = std::string("SELECT ") + std::string(columns) + " FROM outreach_event";
  if (seed) return readEvents(db_, select + " WHERE seed = ?1 ORDER BY id", *seed);
  return readEvents(db_, select + " ORDER BY id", std::nullopt);
}

}  // namespace tavrin::outreach
