/*
 * Reads a stored panel back into memory, whole or with just the facts whose codings the caller
 * accepts, and reads its summary without the records. loadPanel works in dependency order within
 * one read transaction: files first, since places are checked against their number, then codings,
 * then patients, then facts, which are attached to patients by key and have their coding ids
 * turned into codings. Stored numbers are range-checked before they index anything, and a panel is
 * handed over after the last query has succeeded.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "coding_table.h"
#include "fact_extras.h"
#include "resource_types.h"
#include "sqlite_statement.h"
#include "store_file.h"
#include "store_schema.h"
#include "tavrin/import/panel_store.h"

namespace tavrin::importer {
namespace {

// Never fails: an empty text gives an empty date, and one that parseFhirDate refuses keeps its
// text alone.
record::FhirDate dateOf(std::string_view text) {
  if (text.empty()) return {};
  auto date = record::parseFhirDate(text);
  if (date) return std::move(*date);
  record::FhirDate unread;  // stored as written; a text that is not a date is kept without its days
  unread.text = std::string(text);
  return unread;
}

// A span's two ends; a dateTime's are the same value.
record::TimeSpan spanOf(std::string_view start, std::string_view end, bool isDateTime) {
  record::TimeSpan span;
  span.start = dateOf(start);
  // For a dateTime the stored end is ignored, since the import leaves it empty; the start is
  // copied instead.
  span.end = isDateTime ? span.start : dateOf(end);
  return span;
}

// The coding filter as an SQL function of a fact's code and value codes, so
// that SQLite reads the other columns of accepted facts only. Its user data
// is the accepted flag of each coding id.
void acceptsFunction(sqlite3_context* context, int, sqlite3_value** args) {
  // Decodes the ids in place and returns at the first accepted one, so a fact passes when its code
  // or one of its value codes is accepted. A fact with neither has no id to match and is filtered
  // out.
  const auto& accepted = *static_cast<const std::vector<char>*>(sqlite3_user_data(context));
  for (int i = 0; i < 2; ++i) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(args[i]));
    const int length = sqlite3_value_bytes(args[i]);
    std::uint32_t id = 0;
    int shift = 0;
    // Seven bits a byte, lowest first, the high bit meaning that more follow: AC 02 gives 0x2C +
    // (2 << 7) = 300. The shift limit stops at five bytes, as a longer run would shift past 32
    // bits; the rest of that list is then left unread.
    for (int at = 0; at < length && shift <= 28; ++at) {
      id |= static_cast<std::uint32_t>(bytes[at] & 0x7F) << shift;
      if (bytes[at] & 0x80) {
        shift += 7;
        continue;
      }
      // An id beyond the coding table counts as not accepted, which also keeps the index in range.
      if (id < accepted.size() && accepted[id]) {
        sqlite3_result_int(context, 1);
        return;
      }
      id = 0;
      shift = 0;
    }
  }
  sqlite3_result_int(context, 0);
}

std::string failure(sqlite3* db, int code) { return describe(db, code, "the panel store cannot be read"); }

// A stored number that an import writes as an unsigned 32-bit one.
bool isUint32(std::int64_t value) { return value >= 0 && value <= 0xFFFFFFFFll; }

// A stored place in the export: its file one of the panel's files.
std::optional<record::Source> sourceAt(const Statement& s, int column, std::size_t files) {
  // Expects file, line and entry in three neighbouring columns, starting at `column`.
  const std::int64_t file = s.integerAt(column), line = s.integerAt(column + 1), entry = s.integerAt(column + 2);
  // The file must be below the number of files read: with two files, 0 and 1 pass and 2 does not.
  // Line and entry need only fit in 32 bits, so that the casts below lose nothing.
  if (!isUint32(file) || static_cast<std::uint64_t>(file) >= files || !isUint32(line) || !isUint32(entry))
    return std::nullopt;
  return record::Source{static_cast<std::uint32_t>(file), static_cast<std::uint32_t>(line),
                        static_cast<std::uint32_t>(entry)};
}

// Facts reserved ahead for one patient at most: the stored count is a hint,
// and a damaged one must not size an allocation.
constexpr std::int64_t reservedFactsLimit = 1 << 16;

}  // namespace

// Returns either a panel or an error. Without acceptCoding every coding is accepted and the facts
// are not filtered; with it, the patients are still all returned, some perhaps without facts.
PanelLoad loadPanel(const std::string& storePath, const LoadOptions& options) {
  PanelLoad load;
  OpenedStore store = openForReading(storePath);
  if (!store.error.empty()) {
    load.error = store.error;
    return load;
  }
  sqlite3* db = store.connection.get();
  const bool version1 = store.version == 1;
  // One read transaction: everything comes from the same import.
  int code = exec(db, "BEGIN");
  const auto fail = [&](int failed) {
    // The message is taken before the ROLLBACK, which would replace the connection's last error.
    load.error = storePath + ": " + failure(db, failed);
    load.panel.reset();
    exec(db, "ROLLBACK");
    return std::move(load);
  };
  if (code != SQLITE_OK) return fail(code);
  // Numbers no import writes: nothing is sized or indexed by them.
  const auto damaged = [&](const char* what) {
    load.error = storePath + ": the panel store is damaged (" + what + ")";
    load.panel.reset();
    exec(db, "ROLLBACK");
    return std::move(load);
  };

  record::RecordPanel panel;
  {
    Statement s(db, "SELECT name FROM panel WHERE id = 1");
    if (!s) return fail(sqlite3_errcode(db));
    // A store without a panel row is no error here: the name stays empty and the reading goes on.
    // readPanelInfo does report it.
    if ((code = s.step()) == SQLITE_ROW) panel.name = std::string(s.textAt(0));
    else if (code != SQLITE_DONE) return fail(code);
  }
  {
    Statement s(db, "SELECT name FROM source_file ORDER BY file");
    if (!s) return fail(sqlite3_errcode(db));
    while ((code = s.step()) == SQLITE_ROW) panel.files.emplace_back(s.textAt(0));
    if (code != SQLITE_DONE) return fail(code);
  }

  // The distinct codings, and which of them the caller accepts.
  std::vector<record::Coding> codings;
  std::vector<char> accepted;
  {
    Statement s(db, "SELECT id, system, code, display FROM coding ORDER BY id");
    if (!s) return fail(sqlite3_errcode(db));
    // The import numbers its codings from 0 without gaps.
    while ((code = s.step()) == SQLITE_ROW) {
      // Ids serve as plain indexes into `codings` and `accepted`, so a gap or a repeated id would
      // shift the codings after it. Ids 0, 1, 3 are refused at the third row, where 2 is due.
      if (s.integerAt(0) != static_cast<std::int64_t>(codings.size())) return damaged("a coding's id is out of order");
      const record::Coding& coding =
          codings.emplace_back(std::string(s.textAt(1)), std::string(s.textAt(2)), std::string(s.textAt(3)));
      // The caller is asked once for each coding here, not once for each fact; the filter then
      // looks up the flag by id.
      accepted.push_back(!options.acceptCoding || options.acceptCoding(coding.system, coding.code));
    }
    if (code != SQLITE_DONE) return fail(code);
  }

  // From a patient's stored key to its index in panel.patients. The two differ because patients
  // are read in export order, not by key.
  std::unordered_map<std::uint32_t, std::size_t> indexOfKey;
  {
    // A store of version 1 kept no sex extension apart from `sex` (the
    // extension where there was one, else gender): its patients are read
    // with that as their extension, as they were when it was written.
    Statement s(db,
                std::string("SELECT key, id, family, given, mrn, birth_date, gender, sex, clinician, "
                            "organization, file, line, entry, facts, ") +
                    (version1 ? "CASE sex WHEN 'F' THEN '248152002' WHEN 'M' THEN '248153007' END" : "sex_extension") +
                    " FROM patient ORDER BY file, line, entry");
    if (!s) return fail(sqlite3_errcode(db));
    while ((code = s.step()) == SQLITE_ROW) {
      const std::int64_t key = s.integerAt(0);
      const auto source = sourceAt(s, 10, panel.files.size());
      if (!isUint32(key)) return damaged("a patient's key is out of range");
      if (!source) return damaged("a patient's place in the export is out of range");
      // The size before emplace_back is the index the new patient is about to get.
      indexOfKey.emplace(static_cast<std::uint32_t>(key), panel.patients.size());
      record::PatientRecord& p = panel.patients.emplace_back();
      p.id = s.textAt(1);
      p.family = s.textAt(2);
      p.given = s.textAt(3);
      p.mrn = s.textAt(4);
      p.birthDate = dateOf(s.textAt(5));
      p.gender = s.textAt(6);
      const std::string_view sex = s.textAt(7);
      // Anything but F or M, an empty text included, becomes U.
      p.sex = sex == "F" || sex == "M" ? sex.front() : 'U';
      p.sexExtension = s.textAt(14);
      p.clinician = s.textAt(8);
      p.organization = s.textAt(9);
      p.source = *source;
      // Reserved just for an unfiltered load, as the stored count covers all the patient's facts
      // and a filter may keep few. The clamp turns -5 into 0 and 1000000 into 65536; more facts
      // than that still fit, the vector simply grows.
      if (!options.acceptCoding)
        p.facts.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(s.integerAt(13), 0, reservedFactsLimit)));
    }
    if (code != SQLITE_DONE) return fail(code);
  }

  {
    const bool filtered = static_cast<bool>(options.acceptCoding);
    // The function gets a pointer to `accepted`, not a copy, so the vector must stay alive and
    // unchanged while the query runs. SQLITE_DIRECTONLY keeps views and triggers in the store's
    // schema from calling it.
    if (filtered &&
        (code = sqlite3_create_function_v2(db, "tavrin_accepts", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, &accepted,
                                           acceptsFunction, nullptr, nullptr, nullptr)) != SQLITE_OK)
      return fail(code);
    // The columns are read by number below. For version 1 three NULLs stand in for the columns it
    // lacks, so that 21 to 23 keep their meaning and are skipped as absent. The order by `seq`
    // gives each patient's facts in the order they were numbered.
    Statement s(db, std::string("SELECT patient, code, value_codes, type, id, status, verification, intent, category, "
                                "body_site, quantity_value, quantity_unit, value_text, flags, when_start, when_end, "
                                "abatement_start, abatement_end, file, line, entry, ") +
                        (version1 ? "NULL, NULL, NULL" : "when_age, abatement_age, supply") + " FROM fact " +
                        (filtered ? "WHERE tavrin_accepts(code, value_codes) " : "") + "ORDER BY seq");
    if (!s) return fail(sqlite3_errcode(db));
    // Declared outside the loop so that their memory is reused from fact to fact.
    std::vector<std::uint32_t> codeIds, valueIds, ids;
    const auto codingsOf = [&](const std::vector<std::uint32_t>& list, std::vector<record::Coding>& out) {
      out.reserve(list.size());
      for (const std::uint32_t id : list) {
        // An id without a coding is dropped without an error, so a fact may end up with fewer
        // codings than ids.
        if (id < codings.size()) out.push_back(codings[id]);
      }
    };
    // -1 can equal no key, since keys are checked to be unsigned first; the first fact therefore
    // does a look-up.
    std::int64_t lastKey = -1;
    record::PatientRecord* lastPatient = nullptr;
    while ((code = s.step()) == SQLITE_ROW) {
      const std::int64_t key = s.integerAt(0);
      if (!isUint32(key)) return damaged("a fact's patient key is out of range");
      // A patient's facts mostly come one after another: the last look-up serves them.
      if (key != lastKey) {
        const auto found = indexOfKey.find(static_cast<std::uint32_t>(key));
        lastKey = key;
        // The pointer stays valid because no patient is added from here on. A missing patient is
        // remembered as null, so a run of its facts costs one look-up too.
        lastPatient = found == indexOfKey.end() ? nullptr : &panel.patients[found->second];
      }
      // A fact whose patient is not in the store is passed over, not treated as damage.
      if (!lastPatient) continue;
      const auto source = sourceAt(s, 18, panel.files.size());
      if (!source) return damaged("a fact's place in the export is out of range");
      decodeIds(s.blobAt(1), codeIds);
      decodeIds(s.blobAt(2), valueIds);
      const auto type = keptType(storedTypeName(s.integerAt(3)));
      // A type that is not kept is skipped before a fact is added, so no half-filled one is left
      // behind. Patients have their own table and are no facts.
      if (!type || *type == record::ResourceType::Patient) continue;
      record::Fact& f = lastPatient->facts.emplace_back();
      f.type = *type;
      f.id = s.textAt(4);
      f.status = s.textAt(5);
      f.verification = s.textAt(6);
      f.intent = s.textAt(7);
      codingsOf(codeIds, f.code);
      codingsOf(valueIds, f.valueCodes);
      decodeIds(s.blobAt(8), ids);
      codingsOf(ids, f.category);
      decodeIds(s.blobAt(9), ids);
      codingsOf(ids, f.bodySite);
      // A null value means no quantity at all; a value with a null unit gives a quantity with its
      // number alone.
      if (!s.nullAt(10)) {
        record::Quantity& quantity = f.valueQuantity.emplace();
        quantity.value = s.realAt(10);
        // A negative unit turns into a huge number in the cast and fails the size test, as an id
        // past the end does. The unit is stored as a coding, whose display becomes the unit's
        // text.
        if (const auto unit = static_cast<std::size_t>(s.integerAt(11)); !s.nullAt(11) && unit < codings.size()) {
          quantity.unit = codings[unit].display;
          quantity.system = codings[unit].system;
          quantity.code = codings[unit].code;
        }
      }
      f.valueText = s.textAt(12);
      const std::int64_t flags = s.integerAt(13);
      f.hasValue = (flags & factHasValue) != 0;
      // The flag tells a dateTime from a period whose end is missing; both are stored with an
      // empty end.
      f.when = spanOf(s.textAt(14), s.textAt(15), (flags & factWhenIsDateTime) != 0);
      f.abatement = spanOf(s.textAt(16), s.textAt(17), (flags & factAbatementIsDateTime) != 0);
      f.source = *source;
      // Both ages are handled alike: column 21 goes with `when`, 22 with `abatement`. This must
      // follow the spanOf assignments, which replace the whole span and would wipe an age set
      // earlier.
      for (const auto& [column, age] : {std::pair{21, &f.when.age}, {22, &f.abatement.age}}) {
        if (s.nullAt(column)) continue;
        const auto read = readAgeSpanText(s.textAt(column));
        if (!read) return damaged("a fact's age is not one an import writes");
        *age = *read;
      }
      if (!s.nullAt(23)) {
        // Unlike a date, which is kept as text when unread, a supply that cannot be parsed fails
        // the whole load.
        auto supply = readSupplyText(s.textAt(23));
        if (!supply) return damaged("a medication's supply is not one an import writes");
        f.supply = std::make_shared<const record::MedicationSupply>(std::move(*supply));
      }
    }
    if (code != SQLITE_DONE) return fail(code);
  }
  exec(db, "COMMIT");
  load.panel = std::move(panel);
  return load;
}

// Reads just the panel's row and its file list, so its cost does not depend on the number of
// facts. Both queries share a transaction, so that an import running meanwhile cannot give the row
// of one panel and the files of another.
PanelInfoRead readPanelInfo(const std::string& storePath) {
  PanelInfoRead read;
  OpenedStore store = openForReading(storePath);
  if (!store.error.empty()) {
    read.error = store.error;
    return read;
  }
  sqlite3* db = store.connection.get();
  PanelInfo info;
  int code = exec(db, "BEGIN");
  // When BEGIN fails, both queries are skipped and `code` carries the error to the end.
  if (code == SQLITE_OK) {
    Statement s(db, "SELECT name, imported_at, patients, resources, first_day, last_day FROM panel WHERE id = 1");
    code = s ? s.step() : sqlite3_errcode(db);
    if (code == SQLITE_ROW) {
      // Checked before the casts to size_t, where -1 would become an enormous count.
      if (s.integerAt(2) < 0 || s.integerAt(3) < 0) {
        read.error = storePath + ": the panel store is damaged (a negative count)";
        return read;
      }
      info.name = s.textAt(0);
      info.importedAt = s.textAt(1);
      info.patients = static_cast<std::size_t>(s.integerAt(2));
      info.resources = static_cast<std::size_t>(s.integerAt(3));
      info.firstDay = s.textAt(4);
      info.lastDay = s.textAt(5);
      // A row is this query's success, but SQLITE_ROW is not SQLITE_OK; it is changed so that the
      // file query runs.
      code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
      read.error = storePath + ": the panel store holds no panel";
      return read;
    }
  }
  if (code == SQLITE_OK) {
    Statement s(db, "SELECT name, bytes FROM source_file ORDER BY file");
    code = s ? SQLITE_OK : sqlite3_errcode(db);
    while (s && (code = s.step()) == SQLITE_ROW)
      info.files.push_back({std::string(s.textAt(0)), static_cast<std::uint64_t>(s.integerAt(1))});
    // Reaching the end of the rows is success; another code stays and is reported below.
    if (code == SQLITE_DONE) code = SQLITE_OK;
  }
  exec(db, "COMMIT");
  if (code != SQLITE_OK) {
    read.error = storePath + ": " + failure(db, code);
    return read;
  }
  read.info = std::move(info);
  return read;
}

}  // namespace tavrin::importer
