#include "store_schema.h"

#include <cstdint>
#include <vector>

#include "sqlite_statement.h"

namespace tavrin::importer {
namespace {

// Codings are kept once in `coding`; a fact holds the ids of its codings as
// LEB128 varints in one blob per element, and its quantity's unit as the id
// of a coding (system, code, display = the unit as written). The fact's
// sequence number is the export's order; `patient` is patient.key
// (references are resolved by the import before it commits; patient.facts
// counts each patient's facts); `type` the
// position of the type in keptTypeNames. Dates are the texts as written; a
// dateTime's span has no end text of its own (flags). flags: 1 a value[x] is
// present, 2 `when` is one dateTime, 4 `abatement` is one dateTime.
// sex_extension is the US Core sex extension's valueCode as written;
// when_age and abatement_age an age given for the date (fact_extras), and
// supply a MedicationRequest's supply and dosing (fact_extras).
constexpr const char* schemaSql = R"sql(
CREATE TABLE panel (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  name TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  patients INTEGER NOT NULL,
  resources INTEGER NOT NULL,
  first_day TEXT,
  last_day TEXT
);
CREATE TABLE source_file (
  file INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  bytes INTEGER NOT NULL
);
CREATE TABLE coding (
  id INTEGER PRIMARY KEY,
  system TEXT,
  code TEXT,
  display TEXT
);
CREATE TABLE patient (
  key INTEGER PRIMARY KEY,
  id TEXT NOT NULL,
  family TEXT,
  given TEXT,
  mrn TEXT,
  birth_date TEXT,
  gender TEXT,
  sex TEXT NOT NULL,
  sex_extension TEXT,
  clinician TEXT,
  organization TEXT,
  file INTEGER NOT NULL,
  line INTEGER NOT NULL,
  entry INTEGER NOT NULL,
  facts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE fact (
  seq INTEGER PRIMARY KEY,
  patient INTEGER NOT NULL,
  code BLOB,
  value_codes BLOB,
  type INTEGER NOT NULL,
  id TEXT NOT NULL,
  status TEXT,
  verification TEXT,
  intent TEXT,
  category BLOB,
  body_site BLOB,
  quantity_value REAL,
  quantity_unit INTEGER,
  value_text TEXT,
  flags INTEGER NOT NULL,
  when_start TEXT,
  when_end TEXT,
  abatement_start TEXT,
  abatement_end TEXT,
  when_age TEXT,
  abatement_age TEXT,
  supply TEXT,
  file INTEGER NOT NULL,
  line INTEGER NOT NULL,
  entry INTEGER NOT NULL
);
PRAGMA application_id = 1414942785;
PRAGMA user_version = 2;
)sql";
static_assert(panelStoreApplicationId == 1414942785 && panelStoreVersion == 2);

// Version 1, still read: no sex extension apart from `sex`, no ages given
// for dates, no medication supply.
constexpr const char* schemaSqlVersion1 = R"sql(
CREATE TABLE panel (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  name TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  patients INTEGER NOT NULL,
  resources INTEGER NOT NULL,
  first_day TEXT,
  last_day TEXT
);
CREATE TABLE source_file (
  file INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  bytes INTEGER NOT NULL
);
CREATE TABLE coding (
  id INTEGER PRIMARY KEY,
  system TEXT,
  code TEXT,
  display TEXT
);
CREATE TABLE patient (
  key INTEGER PRIMARY KEY,
  id TEXT NOT NULL,
  family TEXT,
  given TEXT,
  mrn TEXT,
  birth_date TEXT,
  gender TEXT,
  sex TEXT NOT NULL,
  clinician TEXT,
  organization TEXT,
  file INTEGER NOT NULL,
  line INTEGER NOT NULL,
  entry INTEGER NOT NULL,
  facts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE fact (
  seq INTEGER PRIMARY KEY,
  patient INTEGER NOT NULL,
  code BLOB,
  value_codes BLOB,
  type INTEGER NOT NULL,
  id TEXT NOT NULL,
  status TEXT,
  verification TEXT,
  intent TEXT,
  category BLOB,
  body_site BLOB,
  quantity_value REAL,
  quantity_unit INTEGER,
  value_text TEXT,
  flags INTEGER NOT NULL,
  when_start TEXT,
  when_end TEXT,
  abatement_start TEXT,
  abatement_end TEXT,
  file INTEGER NOT NULL,
  line INTEGER NOT NULL,
  entry INTEGER NOT NULL
);
PRAGMA application_id = 1414942785;
PRAGMA user_version = 1;
)sql";

// One object of a schema as sqlite_schema lists it.
struct SchemaObject {
  std::string type, name, table, sql;
  bool operator==(const SchemaObject&) const = default;
};

// The objects of a schema, by name; the failure's code, or SQLITE_OK.
int readSchema(sqlite3* db, std::vector<SchemaObject>& objects) {
  Statement s(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
  if (!s) return sqlite3_errcode(db);
  int code;
  while ((code = s.step()) == SQLITE_ROW)
    objects.push_back(
        {std::string(s.textAt(0)), std::string(s.textAt(1)), std::string(s.textAt(2)), std::string(s.textAt(3))});
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

// A schema as SQLite records it: SQLite keeps each statement's text as
// written, so a store of a version lists exactly these objects with exactly
// this text. (A change to schemaSql's text is a new version.)
std::vector<SchemaObject> schemaOf(const char* sql) {
  std::vector<SchemaObject> made;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK &&
      exec(db, sql) == SQLITE_OK)
    readSchema(db, made);
  sqlite3_close(db);
  return made;
}

const std::vector<SchemaObject>& schemaOfVersion(int version) {
  static const std::vector<SchemaObject> current = schemaOf(schemaSql), first = schemaOf(schemaSqlVersion1);
  return version == 1 ? first : current;
}

}  // namespace

int createSchema(sqlite3* db) { return exec(db, schemaSql); }

int replaceSchema(sqlite3* db) {
  const int code = exec(db,
                        "DROP TABLE fact; DROP TABLE patient; DROP TABLE coding; DROP TABLE source_file; "
                        "DROP TABLE panel");
  return code == SQLITE_OK ? createSchema(db) : code;
}

std::optional<std::string> panelNameProblem(std::string_view name) {
  if (name.empty()) return "the panel's name is empty";
  if (name.size() > maxPanelNameBytes)
    return "the panel's name is longer than " + std::to_string(maxPanelNameBytes) + " bytes";
  return std::nullopt;
}

StoreCheck checkStore(sqlite3* db) {
  StoreCheck check;
  const auto failed = [&](int code) {
    check.kind.reset();
    check.code = code;
    return check;
  };
  Statement marks(db,
                  "SELECT (SELECT application_id FROM pragma_application_id), (SELECT user_version FROM "
                  "pragma_user_version), (SELECT count(*) FROM sqlite_schema)");
  if (!marks) return failed(sqlite3_errcode(db));
  if (const int code = marks.step(); code != SQLITE_ROW) return failed(code);
  const auto applicationId = marks.integerAt(0);
  check.version = static_cast<int>(marks.integerAt(1));
  const auto objects = marks.integerAt(2);
  if (applicationId == 0 && check.version == 0 && objects == 0) check.kind = StoreKind::empty;
  else if (applicationId != panelStoreApplicationId) check.kind = StoreKind::foreign;
  else if (check.version > panelStoreVersion) check.kind = StoreKind::newer;
  else if (check.version != panelStoreVersion && check.version != 1) check.kind = StoreKind::foreign;
  if (check.kind) return check;

  // Marked as a store of a version read here: its schema must be exactly
  // that version's (no trigger, view, index or column of anyone else's), and
  // its panel's name one a panel can have.
  std::vector<SchemaObject> schema;
  if (const int code = readSchema(db, schema); code != SQLITE_OK) return failed(code);
  const std::vector<SchemaObject>& expected = schemaOfVersion(check.version);
  if (expected.empty()) return failed(SQLITE_NOMEM);
  if (schema != expected) {
    check.kind = StoreKind::damaged;
    return check;
  }
  Statement panel(db, "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM panel");
  if (!panel) return failed(sqlite3_errcode(db));
  if (const int code = panel.step(); code != SQLITE_ROW) return failed(code);
  const bool nameFits = panel.integerAt(1) <= static_cast<std::int64_t>(maxPanelNameBytes);
  check.kind = !nameFits ? StoreKind::damaged : check.version == 1 ? StoreKind::older : StoreKind::current;
  return check;
}

std::string refusal(const StoreCheck& check) {
  if (!check.kind) return describe(nullptr, check.code, "the panel store cannot be read");
  switch (*check.kind) {
    case StoreKind::newer:
      return "the panel store was written by a newer version of Tavrin Health (schema " +
             std::to_string(check.version) + ")";
    case StoreKind::foreign: return "the file is another program's database, not a panel store";
    case StoreKind::empty: return "the panel store is empty";
    case StoreKind::damaged: return "the panel store is damaged (it holds what no import writes)";
    case StoreKind::current:
    case StoreKind::older: break;
  }
  return {};
}

}  // namespace tavrin::importer
