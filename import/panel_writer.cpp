/*
 * Writes an import's rows into the store through prepared statements, and offers the queries that
 * correct them before the commit. begin() must come first, as it opens the transaction, clears the
 * old panel and prepares the statements; commit() or rollback() ends the work and drops them, so
 * begin() is needed again before more rows. Facts whose patient is missing are handled in three
 * calls in order: markMissingPatients, orphans, deleteOrphans. Methods return SQLite codes, with
 * SQLITE_OK for success.
 */
#include "panel_writer.h"

#include "resource_types.h"
#include "store_schema.h"

namespace tavrin::importer {

// A failure after BEGIN leaves the transaction open, so the caller has to call rollback().
int PanelWriter::begin(Tables tables) {
  // IMMEDIATE takes the write lock at once, so another writer is met here and not at the first
  // row, halfway through the import.
  int code = exec(db_, "BEGIN IMMEDIATE");
  if (code != SQLITE_OK) return code;
  if (tables == Tables::create && (code = createSchema(db_)) != SQLITE_OK) return code;
  if (tables == Tables::replace && (code = replaceSchema(db_)) != SQLITE_OK) return code;
  // Run in each of the three cases, so that the new panel's numbers start in empty tables. The old
  // rows come back if the transaction is rolled back.
  if ((code = exec(db_,
                   "DELETE FROM fact; DELETE FROM patient; DELETE FROM coding; DELETE FROM source_file; "
                   "DELETE FROM panel")) != SQLITE_OK)
    return code;
  // OR REPLACE lets a later patient take the place of a row it collides with on a unique column;
  // the other inserts fail on such a collision. `facts` is not among the columns, so it is set
  // apart by setFactCount.
  patient_ = Statement(db_,
                       "INSERT OR REPLACE INTO patient (key, id, family, given, mrn, birth_date, gender, sex, "
                       "clinician, organization, file, line, entry, sex_extension) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                       "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  fact_ = Statement(db_,
                    "INSERT INTO fact (seq, patient, code, value_codes, type, id, status, verification, intent, "
                    "category, body_site, quantity_value, quantity_unit, value_text, flags, when_start, when_end, "
                    "abatement_start, abatement_end, file, line, entry, when_age, abatement_age, supply) VALUES (?1, "
                    "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, "
                    "?23, ?24, ?25)");
  factAt_ = Statement(db_, "SELECT type, id, file, line, entry, patient FROM fact WHERE seq = ?1");
  factCount_ = Statement(db_, "UPDATE patient SET facts = ?2 WHERE key = ?1");
  deleteFact_ = Statement(db_, "DELETE FROM fact WHERE seq = ?1");
  coding_ = Statement(db_, "INSERT INTO coding (id, system, code, display) VALUES (?1, ?2, ?3, ?4)");
  file_ = Statement(db_, "INSERT INTO source_file (file, name, bytes) VALUES (?1, ?2, ?3)");
  factCode_ = Statement(db_, "UPDATE fact SET code = ?2 WHERE seq = ?1");
  // A statement that could not be prepared tests false; one check after all of them is enough.
  if (!patient_ || !fact_ || !factAt_ || !deleteFact_ || !coding_ || !file_ || !factCount_ || !factCode_)
    return sqlite3_errcode(db_);
  return SQLITE_OK;
}

int PanelWriter::commit() {
  // Statements are finished before the commit so that none holds a read.
  for (Statement* s : {&patient_, &fact_, &factAt_, &deleteFact_, &coding_, &file_, &factCount_, &factCode_})
    *s = Statement();
  return exec(db_, "COMMIT");
}

void PanelWriter::rollback() {
  for (Statement* s : {&patient_, &fact_, &factAt_, &deleteFact_, &coding_, &file_, &factCount_, &factCode_})
    *s = Statement();
  // Autocommit is on when no transaction is open: BEGIN failed, the commit went through, or SQLite
  // rolled back by itself after an error such as a full disk. A ROLLBACK would then be an error.
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
}

int PanelWriter::insertPatient(const PatientRow& p) {
  Statement& s = patient_;
  s.integer(1, p.key);
  s.text(2, p.id);
  s.text(3, p.family);
  s.text(4, p.given);
  s.text(5, p.mrn);
  s.text(6, p.birthDate);
  s.text(7, p.gender);
  // The single letter needs an array to be viewed as text; it stays alive until run() below.
  const char sex[1] = {p.sex};
  s.text(8, std::string_view(sex, 1));
  s.text(9, p.clinician);
  s.text(10, p.organization);
  s.integer(11, p.at.file);
  s.integer(12, p.at.line);
  s.integer(13, p.at.entry);
  s.text(14, p.sexExtension);
  return s.run();
}

int PanelWriter::insertFact(const FactRow& f) {
  Statement& s = fact_;
  s.integer(1, f.seq);
  s.integer(2, f.patientKey);
  // The id lists are bound as blobs because varint bytes are not text and may contain zeros.
  s.blob(3, f.code);
  s.blob(4, f.valueCodes);
  // The type is stored as its enum number, which storedTypeName turns back into a name; reordering
  // the enum would change what existing stores mean.
  s.integer(5, static_cast<int>(f.type));
  s.text(6, f.id);
  s.text(7, f.status);
  s.text(8, f.verification);
  s.text(9, f.intent);
  s.blob(10, f.category);
  s.blob(11, f.bodySite);
  // Null keeps a missing quantity apart from a measured 0.
  if (f.hasQuantity) s.real(12, f.quantityValue);
  else s.null(12);
  // The row's -1 for no unit is written as null, since 0 is a valid coding id.
  if (f.quantityUnit >= 0) s.integer(13, f.quantityUnit);
  else s.null(13);
  s.text(14, f.valueText);
  s.integer(15, f.flags);
  s.text(16, f.whenStart);
  s.text(17, f.whenEnd);
  s.text(18, f.abatementStart);
  s.text(19, f.abatementEnd);
  s.integer(20, f.at.file);
  s.integer(21, f.at.line);
  s.integer(22, f.at.entry);
  s.text(23, f.whenAge);
  s.text(24, f.abatementAge);
  s.text(25, f.supply);
  return s.run();
}

int PanelWriter::insertCoding(std::uint32_t id, const CodingTable::Entry& coding) {
  coding_.integer(1, id);
  coding_.text(2, coding.system);
  coding_.text(3, coding.code);
  coding_.text(4, coding.display);
  return coding_.run();
}

int PanelWriter::insertFile(std::uint32_t index, std::string_view name, std::uint64_t bytes) {
  file_.integer(1, index);
  file_.text(2, name);
  file_.integer(3, static_cast<std::int64_t>(bytes));
  return file_.run();
}

// The row's id is fixed at 1, the id the load and the rename ask for. The statement is prepared
// here because it runs once for an import.
int PanelWriter::writePanel(std::string_view name, std::string_view importedAt, std::size_t patients,
                            std::size_t resources, std::string_view firstDay, std::string_view lastDay) {
  Statement s(db_,
              "INSERT INTO panel (id, name, imported_at, patients, resources, first_day, last_day) VALUES (1, ?1, ?2, "
              "?3, ?4, ?5, ?6)");
  if (!s) return sqlite3_errcode(db_);
  s.text(1, name);
  s.text(2, importedAt);
  s.integer(3, static_cast<std::int64_t>(patients));
  s.integer(4, static_cast<std::int64_t>(resources));
  s.text(5, firstDay);
  s.text(6, lastDay);
  return s.run();
}

int PanelWriter::factAt(std::int64_t seq, Place& place) {
  factAt_.integer(1, seq);
  int code = factAt_.step();
  if (code == SQLITE_ROW) {
    // The texts are copied into strings because the columns' memory is valid just until the reset
    // below.
    place = Place{std::string(storedTypeName(factAt_.integerAt(0))),
                  std::string(factAt_.textAt(1)),
                  {static_cast<std::uint32_t>(factAt_.integerAt(2)), static_cast<std::uint32_t>(factAt_.integerAt(3)),
                   static_cast<std::uint32_t>(factAt_.integerAt(4))},
                  static_cast<std::uint32_t>(factAt_.integerAt(5))};
    code = SQLITE_OK;
  } else if (code == SQLITE_DONE) {
    code = SQLITE_NOTFOUND;
  }
  // Reset on every path, so that the statement can be bound again and holds no open read on `fact`
  // while rows are changed.
  factAt_.reset();
  return code;
}

// Removes the fact alone; the patient's stored count stays as it is until setFactCount writes it.
int PanelWriter::deleteFact(std::int64_t seq) {
  deleteFact_.integer(1, seq);
  return deleteFact_.run();
}

int PanelWriter::setFactCount(std::uint32_t patientKey, std::size_t facts) {
  factCount_.integer(1, patientKey);
  factCount_.integer(2, static_cast<std::int64_t>(facts));
  return factCount_.run();
}

int PanelWriter::setFactCode(std::int64_t seq, std::string_view codingIds) {
  factCode_.integer(1, seq);
  factCode_.blob(2, codingIds);
  return factCode_.run();
}

// Puts the keys in a temporary table so that the later queries can name them all in a subquery,
// however many there are. The keys must be distinct: a repeated one violates the primary key and
// fails the call.
int PanelWriter::markMissingPatients(const std::vector<std::uint32_t>& keys) {
  int code = exec(
      db_, "CREATE TEMP TABLE IF NOT EXISTS missing_patient (key INTEGER PRIMARY KEY); DELETE FROM missing_patient");
  if (code != SQLITE_OK) return code;
  Statement s(db_, "INSERT INTO missing_patient (key) VALUES (?1)");
  if (!s) return sqlite3_errcode(db_);
  for (const std::uint32_t key : keys) {
    s.integer(1, key);
    if ((code = s.run()) != SQLITE_OK) return code;
  }
  return SQLITE_OK;
}

// Appends to both lists without clearing them. `byType` counts all the orphans, while `out` gets
// at most `first`: with 500 orphans and a `first` of 20, the counts add up to 500 and 20 places
// are listed.
int PanelWriter::orphans(std::size_t first, std::vector<Orphan>& out,
                         std::vector<std::pair<std::string, std::size_t>>& byType) {
  Statement counts(db_,
                   "SELECT type, count(*) FROM fact WHERE patient IN (SELECT key FROM missing_patient) GROUP BY type");
  if (!counts) return sqlite3_errcode(db_);
  int code;
  while ((code = counts.step()) == SQLITE_ROW)
    byType.emplace_back(std::string(storedTypeName(counts.integerAt(0))),
                        static_cast<std::size_t>(counts.integerAt(1)));
  if (code != SQLITE_DONE) return code;
  Statement list(db_,
                 "SELECT type, id, file, line, entry, patient FROM fact WHERE patient IN (SELECT key FROM "
                 "missing_patient) ORDER BY seq LIMIT ?1");
  if (!list) return sqlite3_errcode(db_);
  list.integer(1, static_cast<std::int64_t>(first));
  // The patient's key goes into the Orphan's own field; the one inside its Place keeps its
  // default.
  while ((code = list.step()) == SQLITE_ROW) {
    out.push_back({{std::string(storedTypeName(list.integerAt(0))),
                    std::string(list.textAt(1)),
                    {static_cast<std::uint32_t>(list.integerAt(2)), static_cast<std::uint32_t>(list.integerAt(3)),
                     static_cast<std::uint32_t>(list.integerAt(4))}},
                   static_cast<std::uint32_t>(list.integerAt(5))});
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Must follow markMissingPatients, whose table it reads and then drops; orphans() finds nothing to
// query after it.
int PanelWriter::deleteOrphans() {
  return exec(db_, "DELETE FROM fact WHERE patient IN (SELECT key FROM missing_patient); DROP TABLE missing_patient");
}

// A dateTime is stored with an empty end, so its start is passed twice, and the callback sees a
// start and an end for it as for a period. The views last just for the call, so `each` must copy
// what it keeps.
int PanelWriter::factDates(const std::function<void(std::string_view, std::string_view)>& each) {
  Statement s(db_, "SELECT when_start, when_end, flags FROM fact ORDER BY seq");
  if (!s) return sqlite3_errcode(db_);
  int code;
  while ((code = s.step()) == SQLITE_ROW)
    each(s.textAt(0), s.integerAt(2) & factWhenIsDateTime ? s.textAt(0) : s.textAt(1));
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

}  // namespace tavrin::importer
