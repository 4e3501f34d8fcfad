#pragma once
// One import's running state: it takes what the readers hand over, checks
// each resource, writes it through the panel writer and keeps the summary.
// Patient references are resolved at the end, inside the transaction.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch_pipe.h"
#include "coding_table.h"
#include "panel_writer.h"
#include "resource_sink.h"
#include "tavrin/import/panel_import.h"

namespace tavrin::importer {

class ImportSession : public ResourceSink {
 public:
  // Rows go to the store through `rows` while the files are read; finish()
  // writes through `writer` once `rows` has finished.
  ImportSession(BatchPipe& rows, PanelWriter& writer, const CodingTable& codings,
                const std::vector<std::string>& fileNames, ImportSummary& summary, const ImportOptions& options,
                std::uint64_t bytesTotal)
      : rows_(rows),
        writer_(writer),
        codings_(codings),
        fileNames_(fileNames),
        summary_(summary),
        options_(options),
        bytesTotal_(bytesTotal) {}

  void kept(ResourceRead& resource, const record::Source& at) override;
  void otherType(std::string_view typeName) override;
  void medication(ResourceRead& medication) override;
  void rejected(const record::Source& at, std::string message) override;
  void patientUrl(std::string_view fullUrl, std::string_view id) override;
  bool progress(std::uint64_t bytesOfFile) override;

  // The next file starts after `bytes` of the files before it.
  void startFile(std::uint64_t bytesBefore) { bytesBefore_ = bytesBefore; }
  // Resolves the patient references, writes the codings and counts; the
  // SQLite failure, if any.
  int finish();

  // Set when the rows could not be written; the reading stops.
  bool failure() const { return rows_.failed(); }
  bool cancelled() const { return cancelled_; }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  struct PatientSlot {
    bool present = false;
    record::Source source;
    std::size_t facts = 0;
  };
  // A stored fact by a hash of its type and id: sorted at the end, equal
  // hashes find the resources met again (verified against the store).
  struct FactKey {
    std::uint64_t hash = 0;
    std::int64_t seq = 0;
    bool operator<(const FactKey& other) const { return hash != other.hash ? hash < other.hash : seq < other.seq; }
  };

  void keepPatient(ResourceRead& patient, const record::Source& at);
  void keepFact(ResourceRead& fact, const record::Source& at);
  std::uint32_t patientKey(std::string_view id);
  std::string place(const record::Source& at) const;
  void reject(const record::Source& at, std::string message);
  void notePeriod(const record::FhirDate* start, const record::FhirDate* end);
  bool report();
  int removeDuplicateFacts();
  int removeOrphans();
  int resolveMedications();

  BatchPipe& rows_;
  PanelWriter& writer_;
  const CodingTable& codings_;
  const std::vector<std::string>& fileNames_;
  ImportSummary& summary_;
  const ImportOptions& options_;
  std::uint64_t bytesTotal_;
  std::uint64_t bytesBefore_ = 0;
  std::uint64_t bytesOfFile_ = 0;
  std::uint64_t resourcesSeen_ = 0;
  std::size_t patientsPresent_ = 0;

  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> patientKeys_;
  std::vector<PatientSlot> patients_;
  std::string lastPatientId_;
  std::uint32_t lastPatientKey_ = 0;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> patientUrls_;

  // Medications by id, with their codings; and the requests that name one
  // by reference, coded from it once every file is read.
  std::unordered_map<std::string, std::vector<std::uint32_t>, TextHash, std::equal_to<>> medications_;
  struct MedicationReference {
    std::int64_t seq;
    std::string reference;
  };
  std::vector<MedicationReference> medicationReferences_;

  std::vector<FactKey> factKeys_;
  std::int64_t nextSeq_ = 1;
  bool factsRemoved_ = false;

  std::size_t stored_[10] = {};
  std::map<std::string, std::size_t, std::less<>> otherTypes_;
  bool anyDay_ = false;
  std::int32_t firstDay_ = 0, lastDay_ = 0;

  bool cancelled_ = false;
  // The import's day (UTC), days since 1970-01-01.
  const std::int32_t today_ = static_cast<std::int32_t>(std::time(nullptr) / 86400);
};

}  // namespace tavrin::importer
