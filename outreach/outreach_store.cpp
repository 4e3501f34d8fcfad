#include "tavrin/outreach/outreach_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "outreach_schema.h"
#include "sqlite_access.h"

namespace tavrin::outreach {
namespace {

// Reads one integer; sets `code` to SQLITE_OK or the failure.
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

constexpr std::string_view selectEvents =
    "SELECT e.id, e.panel, e.row_id, e.kind, e.event_date, e.note, e.recorded_at, e.recorded_by, "
    "v.voided_at, v.voided_by, v.reason FROM outreach_event e LEFT JOIN outreach_void v ON v.event_id = e.id";

// Every row of a query of `selectEvents`; a step that is neither a row nor the
// end (a damaged page, an I/O error) gives the reason and no events.
OutreachStore::Read readEvents(sqlite3* db, std::string_view where,
                               const std::function<void(Statement&)>& bind = nullptr) {
  OutreachStore::Read read;
  if (!db) return read;
  Statement statement(db, std::string(selectEvents) + " " + std::string(where));
  int code = statement.handle ? SQLITE_OK : sqlite3_errcode(db);
  if (statement.handle) {
    if (bind) bind(statement);
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
      OutreachEvent event;
      event.id = sqlite3_column_int64(statement.handle, 0);
      const auto panel = keyFromStored(statement.text(1));
      if (!panel) {
        code = SQLITE_CORRUPT;  // the schema's CHECK lets no other text in
        break;
      }
      event.panel = *panel;
      event.rowId = statement.text(2);
      event.kind = statement.text(3);
      if (sqlite3_column_type(statement.handle, 4) != SQLITE_NULL) event.date = statement.text(4);
      event.note = statement.text(5);
      event.recordedAt = statement.text(6);
      event.recordedBy = statement.text(7);
      if (sqlite3_column_type(statement.handle, 8) != SQLITE_NULL)
        event.voided = OutreachVoid{statement.text(8), statement.text(9), statement.text(10)};
      read.events.push_back(std::move(event));
    }
  }
  if (code != SQLITE_DONE) {
    read.events.clear();
    read.error = "the outreach log cannot be read: " + describe(db, code, "reading failed");
  }
  return read;
}

// The path as an SQLite URI naming the file immutable: read without locks or
// shared memory, which a reader that may not write cannot make.
// The name SQLite is given: the folder as the system resolves it (links above
// the log followed, as a symlinked home needs) and the log's own name, so
// that SQLITE_OPEN_NOFOLLOW refuses only a log that is itself a link. The
// path as given when its folder cannot be resolved (the open then says why).
std::string sqliteName(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (!resolved) return path.string();
  std::string name = resolved;
  std::free(resolved);
  if (!name.ends_with('/')) name += '/';
  return name + path.filename().string();
}

std::string immutableUri(const std::string& resolved) {
  std::string uri = "file://";  // no authority, then the absolute path
  for (const char c : resolved) {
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

bool exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

}  // namespace

OutreachStore OutreachStore::open(const std::filesystem::path& path, Access access,
                                  const std::optional<PanelKey>& owner) {
  OutreachStore store;
  sqlite3* db = nullptr;
  const auto fail = [&](std::string reason) {
    store.reason_ = std::move(reason);
    sqlite3_close(db);
    return std::move(store);
  };
  // Only a regular file (or none yet) is opened: a FIFO would block the
  // opening for ever and a device would swallow what is written.
  if (struct stat status; ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    return fail("the outreach log path is not a regular file");

  const int flags = (access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
  // Reading the version is the first access to the file: a file that is not a
  // database, is damaged or is locked says so here.
  int code = SQLITE_OK;
  const auto connect = [&](const std::string& name, int extraFlags) -> std::optional<int> {
    sqlite3_close(db);
    db = nullptr;
    code = sqlite3_open_v2(name.c_str(), &db, flags | extraFlags, nullptr);
    if (code != SQLITE_OK) return std::nullopt;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 250);
    if (access == Access::readWrite && sqlite3_db_readonly(db, "main") == 1) {
      code = SQLITE_READONLY;
      return std::nullopt;
    }
    return singleInteger(db, "PRAGMA user_version", code);
  };
  const std::string name = sqliteName(path);
  auto version = connect(name, 0);
  // A reader that may not write the folder or the file cannot make the
  // shared memory of a write-ahead log. Without a write-ahead log beside it
  // (closed cleanly, so nobody is writing it) the file holds every event and
  // is read as it stands.
  const int failure = code & 0xFF;
  if (!version && access == Access::readOnly && (failure == SQLITE_READONLY || failure == SQLITE_CANTOPEN) &&
      !exists(path.string() + "-wal")) {
    version = connect(immutableUri(name), SQLITE_OPEN_URI);
  }
  if (!version) return fail(describe(db, code, "the outreach log cannot be opened"));
  if (*version > outreachSchemaVersion) {
    return fail("the outreach log was written by a newer version of Tavrin Health (schema " + std::to_string(*version) +
                "; this version reads up to " + std::to_string(outreachSchemaVersion) + ")");
  }
  auto check = singleInteger(db, "SELECT quick_check = 'ok' FROM pragma_quick_check", code);
  if (!check || *check != 1)
    return fail(code != SQLITE_OK ? describe(db, code, "the outreach log cannot be read")
                                  : "the outreach log file is damaged");
  // Anything but an empty file or the tables of its version is somebody
  // else's database, which is never written to.
  const std::string foreign = "the file is another program's database, not an outreach log";
  if (*version == 0) {
    auto tables = singleInteger(db, "SELECT count(*) FROM sqlite_schema", code);
    if (!tables) return fail(describe(db, code, "the outreach log cannot be read"));
    if (*tables != 0) return fail(foreign);
    if (access == Access::readOnly) return fail("the outreach log is empty");
  } else if (!hasSchemaOf(db, *version, code)) {
    return fail(code != SQLITE_OK ? describe(db, code, "the outreach log cannot be read") : foreign);
  }

  if (access == Access::readWrite) {
    // Write-ahead log with full synchronisation: a committed event survives a
    // crash of the program or the machine. Foreign keys are checked once the
    // file is of this version: a migration builds a table anew.
    if ((code = exec(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK ||
        (code = exec(db, "PRAGMA synchronous = FULL")) != SQLITE_OK ||
        (code = exec(db, "PRAGMA foreign_keys = OFF")) != SQLITE_OK) {
      return fail(describe(db, code, "the outreach log cannot be opened for writing"));
    }
    if ((code = migrate(db, *version, owner)) != SQLITE_OK)
      return fail(describe(db, code, "the outreach log cannot be brought up to date"));
    if ((code = exec(db, "PRAGMA foreign_keys = ON")) != SQLITE_OK)
      return fail(describe(db, code, "the outreach log cannot be opened for writing"));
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

namespace {

// Runs `append` in one immediate transaction, committed when it returns
// SQLITE_OK and leaves `refusal` empty, rolled back otherwise: the error, or
// nothing once committed. A refusal is about what was asked, not the file.
std::optional<OutreachProblem> appendInTransaction(sqlite3* db, std::string_view doing,
                                                   const std::function<int(OutreachProblem& refusal)>& append) {
  OutreachProblem refusal;
  int code = exec(db, "BEGIN IMMEDIATE");
  if (code == SQLITE_OK) code = append(refusal);
  if (code == SQLITE_OK && refusal.message.empty()) code = exec(db, "COMMIT");
  if (code == SQLITE_OK && refusal.message.empty()) return std::nullopt;
  if (refusal.message.empty()) refusal = {OutreachFault::io, "", describe(db, code, doing) + "; nothing was recorded"};
  if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  return refusal;
}

OutreachProblem unavailableLog(const std::string& reason) {
  return {OutreachFault::unavailable, "", "the outreach log is unavailable: " + reason};
}

template <class Answer>
Answer refusedWith(OutreachProblem problem) {
  Answer answer;
  answer.error = std::move(problem.message);
  answer.fault = problem.fault;
  answer.field = std::move(problem.field);
  return answer;
}

constexpr std::string_view insertEventSql =
    "INSERT INTO outreach_event (panel, row_id, kind, event_date, note, recorded_at, recorded_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// The event as it is stored, before its id is known.
OutreachEvent storedEvent(const NewOutreachEvent& event, const Stamp& stamp) {
  return {0, event.panel, event.rowId, event.kind, event.date, event.note, stamp.at, stamp.by, {}};
}

// Runs the prepared insert of `insertEventSql` for one event and sets its id.
int insertEvent(sqlite3* db, Statement& insert, OutreachEvent& stored) {
  sqlite3_reset(insert.handle);
  sqlite3_clear_bindings(insert.handle);
  insert.bind(1, storedKey(stored.panel));
  insert.bind(2, stored.rowId);
  insert.bind(3, stored.kind);
  if (stored.date) insert.bind(4, *stored.date);
  insert.bind(5, stored.note);
  insert.bind(6, stored.recordedAt);
  insert.bind(7, stored.recordedBy);
  const int code = sqlite3_step(insert.handle);
  if (code != SQLITE_DONE) return code;
  stored.id = sqlite3_last_insert_rowid(db);
  return SQLITE_OK;
}

}  // namespace

OutreachStore::Recorded OutreachStore::record(const NewOutreachEvent& event, const Stamp& stamp,
                                              const RowExists& rowExists) {
  if (!db_) return refusedWith<Recorded>(unavailableLog(reason_));
  if (auto problem = outreachEventProblem(event, stamp.today, rowExists)) return refusedWith<Recorded>(*problem);

  OutreachEvent stored = storedEvent(event, stamp);
  auto error = appendInTransaction(db_, "the event was not recorded", [&](OutreachProblem&) {
    Statement insert(db_, insertEventSql);
    if (!insert.handle) return sqlite3_errcode(db_);
    return insertEvent(db_, insert, stored);
  });
  if (error) return refusedWith<Recorded>(std::move(*error));
  return {std::move(stored)};
}

OutreachStore::RecordedMany OutreachStore::recordMany(std::span<const NewOutreachEvent> events, const Stamp& stamp,
                                                      const RowExists& rowExists) {
  if (!db_) return refusedWith<RecordedMany>(unavailableLog(reason_));
  std::vector<OutreachEvent> stored;
  stored.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (auto problem = outreachEventProblem(events[i], stamp.today, rowExists)) {
      // A row id that is too long or no text is not repeated: its place in
      // the list says which row refused them all.
      if (events.size() > 1 && problem->message.ends_with("has no such row"))
        problem->message += " (row " + std::to_string(i + 1) + " of " + std::to_string(events.size()) + ")";
      return refusedWith<RecordedMany>(std::move(*problem));
    }
    stored.push_back(storedEvent(events[i], stamp));
  }
  if (stored.empty()) return {};

  auto error = appendInTransaction(db_, "the events were not recorded", [&](OutreachProblem&) {
    Statement insert(db_, insertEventSql);
    if (!insert.handle) return sqlite3_errcode(db_);
    for (OutreachEvent& e : stored)
      if (const int code = insertEvent(db_, insert, e); code != SQLITE_OK) return code;
    return SQLITE_OK;
  });
  if (error) return refusedWith<RecordedMany>(std::move(*error));
  return {std::move(stored)};
}

OutreachStore::Recorded OutreachStore::voidEvent(const PanelKey& panel, std::string_view rowId, std::int64_t eventId,
                                                 std::string_view reason, const Stamp& stamp) {
  if (!db_) return refusedWith<Recorded>(unavailableLog(reason_));
  if (auto problem = voidReasonProblem(reason)) return refusedWith<Recorded>(*problem);

  OutreachEvent voided;
  auto error = appendInTransaction(db_, "the void was not recorded", [&](OutreachProblem& refusal) {
    // Read inside the transaction, so that no other writer voids it meanwhile.
    Read found = readEvents(db_, "WHERE e.id = ?1 AND e.panel = ?2 AND e.row_id = ?3", [&](Statement& s) {
      s.bind(1, eventId);
      s.bind(2, storedKey(panel));
      s.bind(3, rowId);
    });
    const std::string id = std::to_string(eventId);
    if (!found.error.empty()) refusal = {OutreachFault::io, "", std::move(found.error)};
    else if (found.events.empty()) refusal = {OutreachFault::notFound, "eventId", "This row has no entry " + id + "."};
    else if (found.events[0].voided)
      refusal = {OutreachFault::refused, "eventId", "Entry " + id + " is already voided."};
    if (!refusal.message.empty()) return SQLITE_OK;

    Statement insert(db_, "INSERT INTO outreach_void (event_id, reason, voided_at, voided_by) VALUES (?1, ?2, ?3, ?4)");
    if (!insert.handle) return sqlite3_errcode(db_);
    insert.bind(1, eventId);
    insert.bind(2, reason);
    insert.bind(3, stamp.at);
    insert.bind(4, stamp.by);
    const int code = sqlite3_step(insert.handle);
    if (code != SQLITE_DONE) return code;
    voided = std::move(found.events[0]);
    voided.voided = OutreachVoid{stamp.at, stamp.by, std::string(reason)};
    return SQLITE_OK;
  });
  if (error) return refusedWith<Recorded>(std::move(*error));
  return {std::move(voided)};
}

OutreachStore::Read OutreachStore::eventsForRow(const PanelKey& panel, std::string_view rowId) const {
  return readEvents(db_, "WHERE e.panel = ?1 AND e.row_id = ?2 ORDER BY e.id DESC", [&](Statement& s) {
    s.bind(1, storedKey(panel));
    s.bind(2, rowId);
  });
}

OutreachStore::Read OutreachStore::latestForPanel(const PanelKey& panel) const {
  // The index on (panel, row_id, id) and the void table's unique event ids
  // give each row's newest standing event directly.
  return readEvents(db_,
                    "WHERE e.id IN (SELECT max(x.id) FROM outreach_event x WHERE x.panel = ?1 AND NOT EXISTS "
                    "(SELECT 1 FROM outreach_void y WHERE y.event_id = x.id) GROUP BY x.row_id) ORDER BY e.row_id",
                    [&](Statement& s) { s.bind(1, storedKey(panel)); });
}

OutreachStore::PanelSteps OutreachStore::stepsForPanel(const PanelKey& panel) const {
  // Each row's newest standing event and its newest standing event that is
  // not a note (the same one, or an older one), newest first within a row.
  Read read = readEvents(db_,
                         "WHERE e.id IN (SELECT max(x.id) FROM outreach_event x WHERE x.panel = ?1 AND NOT EXISTS "
                         "(SELECT 1 FROM outreach_void y WHERE y.event_id = x.id) GROUP BY x.row_id "
                         "UNION SELECT max(x.id) FROM outreach_event x WHERE x.panel = ?1 AND x.kind <> 'note' AND "
                         "NOT EXISTS (SELECT 1 FROM outreach_void y WHERE y.event_id = x.id) GROUP BY x.row_id) "
                         "ORDER BY e.row_id, e.id DESC",
                         [&](Statement& s) { s.bind(1, storedKey(panel)); });
  PanelSteps steps;
  steps.error = std::move(read.error);
  auto& events = read.events;
  for (std::size_t first = 0, end = 0; first < events.size(); first = end) {
    for (end = first + 1; end < events.size() && events[end].rowId == events[first].rowId;) ++end;
    const auto current = std::find_if(events.begin() + static_cast<std::ptrdiff_t>(first),
                                      events.begin() + static_cast<std::ptrdiff_t>(end),
                                      [](const OutreachEvent& e) { return e.kind != "note"; });
    if (current != events.begin() + static_cast<std::ptrdiff_t>(end)) steps.current.push_back(*current);
    steps.latest.push_back(std::move(events[first]));
  }
  return steps;
}

OutreachStore::Read OutreachStore::events(const std::optional<PanelKey>& panel) const {
  if (!panel) return readEvents(db_, "ORDER BY e.id");
  return readEvents(db_, "WHERE e.panel = ?1 ORDER BY e.id", [&](Statement& s) { s.bind(1, storedKey(*panel)); });
}

}  // namespace tavrin::outreach
