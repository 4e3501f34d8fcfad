#include "store_schema.h"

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
static_assert(panelStoreApplicationId == 1414942785 && panelStoreVersion == 1);

constexpr const char* tablesOfVersion1 = "coding,fact,panel,patient,source_file";

}  // namespace

int createSchema(sqlite3* db) { return exec(db, schemaSql); }

StoreCheck checkStore(sqlite3* db) {
  StoreCheck check;
  Statement marks(db,
                  "SELECT (SELECT application_id FROM pragma_application_id), (SELECT user_version FROM "
                  "pragma_user_version), (SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_schema WHERE "
                  "type = 'table' ORDER BY name)), (SELECT count(*) FROM sqlite_schema)");
  if (!marks) {
    check.code = sqlite3_errcode(db);
    return check;
  }
  const int code = marks.step();
  if (code != SQLITE_ROW) {
    check.code = code;
    return check;
  }
  const auto applicationId = marks.integerAt(0);
  check.version = static_cast<int>(marks.integerAt(1));
  const std::string_view tables = marks.textAt(2);
  const auto objects = marks.integerAt(3);
  if (applicationId == 0 && check.version == 0 && objects == 0) check.kind = StoreKind::empty;
  else if (applicationId != panelStoreApplicationId) check.kind = StoreKind::foreign;
  else if (check.version > panelStoreVersion) check.kind = StoreKind::newer;
  else if (check.version == panelStoreVersion && tables == tablesOfVersion1) check.kind = StoreKind::current;
  else check.kind = StoreKind::foreign;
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
    case StoreKind::current: break;
  }
  return {};
}

}  // namespace tavrin::importer
