// A store file is read as untrusted input: whatever was written into it by
// hand, nothing in it runs, no number in it sizes an allocation, and a store
// that is not what an import writes is refused as damaged and left as it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "import_fixture.h"

namespace tavrin::importer::testing {
namespace {

// Runs SQL on a store as another program would; the SQLite code.
int alter(const std::string& store, const std::string& sql) {
  sqlite3* db = nullptr;
  int code = sqlite3_open(store.c_str(), &db);
  if (code == SQLITE_OK) code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return code;
}

std::int64_t countOf(const std::string& store, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  const std::int64_t count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return count;
}

class DamagedStore : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(folder / "export.ndjson", asNdjson(smallExport()));
    ImportOptions options;
    options.panelName = "North";
    ASSERT_TRUE(importExport(store, {folder / "export.ndjson"}, options).imported);
  }
  TempFolder folder;
  const std::string store = folder / "panel.db";
};

// Numbers no import writes, each of which once sized an array or indexed
// past one: the load refuses the store instead of crashing.
TEST_F(DamagedStore, NumbersOutOfRangeAreRefusedNotFollowed) {
  const std::string pristine = readFile(store);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"UPDATE patient SET key = -1 WHERE id = 'p1'", "a patient's key is out of range"},
      {"UPDATE patient SET key = 1099511627776 WHERE id = 'p1'", "a patient's key is out of range"},
      {"UPDATE fact SET patient = 1099511627776 WHERE id = 'o1'", "a fact's patient key is out of range"},
      {"UPDATE coding SET id = 1099511627776 WHERE id = (SELECT max(id) FROM coding)", "a coding's id is out of order"},
      {"UPDATE coding SET id = -5 WHERE id = 0", "a coding's id is out of order"},
      {"UPDATE patient SET file = 7 WHERE id = 'p1'", "a patient's place in the export is out of range"},
      {"UPDATE fact SET line = -1 WHERE id = 'o1'", "a fact's place in the export is out of range"},
      {"UPDATE fact SET when_age = '99999999999;1;a' WHERE id = 'o1'", "a fact's age is not one an import writes"},
      {"UPDATE fact SET supply = '0;;;;' WHERE id = 'o1'", "a medication's supply is not one an import writes"},
  };
  for (const auto& [sql, why] : cases) {
    writeFile(store, pristine);
    ASSERT_EQ(alter(store, sql), SQLITE_OK) << sql;
    const PanelLoad load = loadPanel(store);
    EXPECT_FALSE(load.panel) << sql;
    EXPECT_EQ(load.error, store + ": the panel store is damaged (" + why + ")") << sql;
  }
  // A patient's fact count that would reserve a terabyte is only a hint.
  writeFile(store, pristine);
  ASSERT_EQ(alter(store, "UPDATE patient SET facts = 1099511627776"), SQLITE_OK);
  const PanelLoad load = loadPanel(store);
  ASSERT_TRUE(load.panel) << load.error;
  EXPECT_EQ(load.panel->patients.size(), 2u);
  // So are negative counts in the panel's own row.
  ASSERT_EQ(alter(store, "UPDATE panel SET patients = -1"), SQLITE_OK);
  EXPECT_NE(readPanelInfo(store).error.find("damaged"), std::string::npos);
}

// Objects an import never makes: a trigger that would empty the panel on a
// rename, a view, an index, a column, and a name no panel is given. Each is
// refused by every reader and writer, and nothing of the store changes.
TEST_F(DamagedStore, ASchemaThatIsNotAPanelStoresIsRefusedAndNothingRuns) {
  const std::string pristine = readFile(store);
  const std::vector<std::string> changes = {
      "CREATE TRIGGER wipe AFTER UPDATE ON panel BEGIN DELETE FROM patient; END",
      "CREATE TRIGGER spin BEFORE UPDATE ON panel BEGIN SELECT count(*) FROM coding a, coding b, coding c, "
      "coding d, coding e, coding f, coding g, coding h; END",
      "CREATE VIEW everyone AS SELECT * FROM patient",
      "CREATE INDEX by_name ON patient (family)",
      "ALTER TABLE patient ADD COLUMN note TEXT",
      "UPDATE panel SET name = printf('%.*c', 2000, 'x')",
  };
  const std::string input = folder / "export.ndjson";
  for (const std::string& change : changes) {
    writeFile(store, pristine);
    ASSERT_EQ(alter(store, change), SQLITE_OK) << change;
    const std::string before = readFile(store);
    const std::string damaged = "the panel store is damaged (it holds what no import writes)";
    EXPECT_EQ(renamePanel(store, "Renamed"), store + ": " + damaged) << change;
    EXPECT_EQ(loadPanel(store).error, store + ": " + damaged) << change;
    EXPECT_EQ(readPanelInfo(store).error, store + ": " + damaged) << change;
    EXPECT_EQ(importExport(store, {input}).error, store + ": " + damaged) << change;
    EXPECT_EQ(readFile(store), before) << change;
    EXPECT_EQ(countOf(store, "SELECT count(*) FROM patient"), 2) << change;
  }
  // Names are bounded where they are written too.
  writeFile(store, pristine);
  EXPECT_EQ(renamePanel(store, std::string(1025, 'x')), "the panel's name is longer than 1024 bytes");
  ImportOptions longName;
  longName.panelName = std::string(1025, 'x');
  EXPECT_EQ(importExport(store, {input}, longName).error, "the panel's name is longer than 1024 bytes");
  EXPECT_EQ(renamePanel(store, std::string(1024, 'x')), "");
}

}  // namespace
}  // namespace tavrin::importer::testing
