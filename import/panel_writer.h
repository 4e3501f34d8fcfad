#pragma once
// The statements an import writes the store with, prepared once and reused
// for every row, all inside one transaction.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coding_table.h"
#include "panel_rows.h"
#include "sqlite_statement.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::importer {

class PanelWriter {
 public:
  explicit PanelWriter(sqlite3* db) : db_(db) {}

  // Starts the transaction, creates the tables of a new store, empties an
  // old one and prepares the statements.
  // What the import's transaction does with the store's tables first: make
  // them in a new file, keep them, or replace an older version's.
  enum class Tables { create, keep, replace };
  int begin(Tables tables);
  int commit();
  void rollback();

  int insertPatient(const PatientRow& row);
  int insertFact(const FactRow& row);
  int insertCoding(std::uint32_t id, const CodingTable::Entry& coding);
  int insertFile(std::uint32_t index, std::string_view name, std::uint64_t bytes);
  int writePanel(std::string_view name, std::string_view importedAt, std::size_t patients, std::size_t resources,
                 std::string_view firstDay, std::string_view lastDay);

  // A stored fact's type, id and place.
  struct Place {
    std::string type;
    std::string id;
    record::Source source;
    std::uint32_t patientKey = 0;
  };
  // SQLITE_NOTFOUND when no fact has the number.
  int factAt(std::int64_t seq, Place& place);
  int deleteFact(std::int64_t seq);
  int setFactCount(std::uint32_t patientKey, std::size_t facts);
  // A fact's code, its coding ids as LEB128 varints.
  int setFactCode(std::int64_t seq, std::string_view codingIds);

  // The facts of patients that are not in the export: how many of each type,
  // the first few with their places and patient keys, and their removal.
  struct Orphan {
    Place place;
    std::uint32_t patientKey = 0;
  };
  int markMissingPatients(const std::vector<std::uint32_t>& keys);
  int orphans(std::size_t first, std::vector<Orphan>& out, std::vector<std::pair<std::string, std::size_t>>& byType);
  int deleteOrphans();

  // Every fact's date texts, in order (to find the data's first and last day
  // again once facts were removed).
  int factDates(const std::function<void(std::string_view, std::string_view)>& each);

  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_;
  Statement patient_, fact_, factAt_, deleteFact_, coding_, file_, factCount_, factCode_;
};

}  // namespace tavrin::importer
