#include "outreach_schema.h"

#include <array>
#include <string>

#include "outreach_check_sql.h"
#include "sqlite_access.h"
#include "tavrin/outreach/outreach_store.h"

namespace tavrin::outreach {
namespace {

// Each step takes the schema from the version before it to the next; a file
// of version N runs steps N … end. Version 0 is a new, empty file. Nothing is
// ever changed or deleted, and no insert may take an id already used: an
// INSERT OR REPLACE would otherwise delete the old row without the delete
// trigger firing.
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
    R"SQL(
ALTER TABLE outreach_event ADD COLUMN recorded_by TEXT NOT NULL DEFAULT '';
CREATE TRIGGER outreach_event_never_replaced BEFORE INSERT ON outreach_event
WHEN EXISTS (SELECT 1 FROM outreach_event WHERE id = NEW.id)
BEGIN SELECT RAISE(ABORT, 'outreach events are never replaced'); END;
CREATE TABLE outreach_void (
  id INTEGER PRIMARY KEY,
  event_id INTEGER NOT NULL UNIQUE REFERENCES outreach_event (id),
  reason TEXT NOT NULL CHECK (length(reason) BETWEEN 1 AND 1000),
  voided_at TEXT NOT NULL,
  voided_by TEXT NOT NULL
);
CREATE TRIGGER outreach_void_kept_as_recorded BEFORE UPDATE ON outreach_void
BEGIN SELECT RAISE(ABORT, 'voids are never changed'); END;
CREATE TRIGGER outreach_void_never_deleted BEFORE DELETE ON outreach_void
BEGIN SELECT RAISE(ABORT, 'voids are never deleted'); END;
CREATE TRIGGER outreach_void_once_per_event BEFORE INSERT ON outreach_void
WHEN EXISTS (SELECT 1 FROM outreach_void WHERE id = NEW.id OR event_id = NEW.event_id)
  OR NOT EXISTS (SELECT 1 FROM outreach_event WHERE id = NEW.event_id)
BEGIN SELECT RAISE(ABORT, 'an event is voided once, and only a recorded event'); END;
)SQL",
    // Events keyed by their panel in place of a seed. The table is built anew
    // (the triggers dropped for the copy only; foreign keys are off while a
    // file is migrated): an entry of the synthetic panels' log keeps its
    // seed's panel, one of an imported panel's own log (stored as seed 0)
    // becomes that panel's, given as :owner.
    R"SQL(
DROP TRIGGER outreach_event_kept_as_recorded;
DROP TRIGGER outreach_event_never_deleted;
DROP TRIGGER outreach_event_never_replaced;
DROP TRIGGER outreach_void_once_per_event;
DROP INDEX outreach_event_by_row;
CREATE TABLE outreach_event_by_panel (
  id INTEGER PRIMARY KEY,
  panel TEXT NOT NULL CHECK ((panel GLOB 'seed:[0-9]*' AND NOT panel GLOB 'seed:*[^0-9]*' AND length(panel) <= 15)
                             OR (panel GLOB 'imported:?*' AND NOT panel GLOB 'imported:*[^0-9a-f]*')),
  row_id TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ()SQL" TAVRIN_OUTREACH_KIND_SQL_LIST R"SQL()),
  event_date TEXT CHECK (event_date IS NULL OR event_date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= )SQL" TAVRIN_OUTREACH_LONGEST_TEXT_SQL R"SQL(),
  recorded_at TEXT NOT NULL,
  recorded_by TEXT NOT NULL DEFAULT ''
);
INSERT INTO outreach_event_by_panel (id, panel, row_id, kind, event_date, note, recorded_at, recorded_by)
SELECT id, coalesce(:owner, 'seed:' || seed), row_id, kind, event_date, note, recorded_at, recorded_by
FROM outreach_event ORDER BY id;
DROP TABLE outreach_event;
ALTER TABLE outreach_event_by_panel RENAME TO outreach_event;
CREATE INDEX outreach_event_by_row ON outreach_event (panel, row_id, id);
CREATE TRIGGER outreach_event_kept_as_recorded BEFORE UPDATE ON outreach_event
BEGIN SELECT RAISE(ABORT, 'outreach events are never changed'); END;
CREATE TRIGGER outreach_event_never_deleted BEFORE DELETE ON outreach_event
BEGIN SELECT RAISE(ABORT, 'outreach events are never deleted'); END;
CREATE TRIGGER outreach_event_never_replaced BEFORE INSERT ON outreach_event
WHEN EXISTS (SELECT 1 FROM outreach_event WHERE id = NEW.id)
BEGIN SELECT RAISE(ABORT, 'outreach events are never replaced'); END;
CREATE TRIGGER outreach_void_once_per_event BEFORE INSERT ON outreach_void
WHEN EXISTS (SELECT 1 FROM outreach_void WHERE id = NEW.id OR event_id = NEW.event_id)
  OR NOT EXISTS (SELECT 1 FROM outreach_event WHERE id = NEW.event_id)
BEGIN SELECT RAISE(ABORT, 'an event is voided once, and only a recorded event'); END;
)SQL",
};

struct TableShape {
  std::string_view name;
  std::string_view columns;  // in order, separated by commas
};

// The tables of each version (index: version − 1) with their columns.
constexpr std::array<std::array<TableShape, 2>, outreachSchemaVersion> shapes = {{
    {{{"outreach_event", "id,seed,row_id,kind,event_date,note,recorded_at"}, {}}},
    {{{"outreach_event", "id,seed,row_id,kind,event_date,note,recorded_at,recorded_by"},
      {"outreach_void", "id,event_id,reason,voided_at,voided_by"}}},
    {{{"outreach_event", "id,panel,row_id,kind,event_date,note,recorded_at,recorded_by"},
      {"outreach_void", "id,event_id,reason,voided_at,voided_by"}}},
}};

}  // namespace

bool hasSchemaOf(sqlite3* db, int version, int& code) {
  for (const TableShape& table : shapes[static_cast<std::size_t>(version - 1)]) {
    if (table.name.empty()) continue;
    Statement columns(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    if (!columns.handle) {
      code = sqlite3_errcode(db);
      return false;
    }
    columns.bind(1, table.name);
    std::string found;
    while ((code = sqlite3_step(columns.handle)) == SQLITE_ROW) {
      if (!found.empty()) found += ',';
      found += columns.text(0);
    }
    if (code != SQLITE_DONE) return false;
    code = SQLITE_OK;
    if (found != table.columns) return false;
  }
  return true;
}

int migrate(sqlite3* db, int from, const std::optional<PanelKey>& owner) {
  const std::optional<std::string> ownerKey = owner ? std::optional(storedKey(*owner)) : std::nullopt;
  if (from >= outreachSchemaVersion) return SQLITE_OK;
  // Every step in one transaction: a log is of its old version or of this
  // one, never of one in between, whenever the program is stopped.
  std::string steps = "BEGIN IMMEDIATE;\n";
  for (; from < outreachSchemaVersion; ++from) steps += migrations[static_cast<std::size_t>(from)];
  steps += "PRAGMA user_version = " + std::to_string(outreachSchemaVersion) + ";\nCOMMIT;";
  if (const int code = execBound(db, steps, ":owner", ownerKey); code != SQLITE_OK) {
    exec(db, "ROLLBACK");
    return code;
  }
  return SQLITE_OK;
}

}  // namespace tavrin::outreach
