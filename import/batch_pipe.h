#pragma once
// Rows handed from the reading thread to a writing thread in batches: the
// reader parses the next lines while SQLite stores the last ones. Each batch
// copies its rows' texts into one buffer that never grows while rows point
// into it, so nothing is allocated per row.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panel_rows.h"
#include "panel_writer.h"

namespace tavrin::importer {

class BatchPipe {
 public:
  explicit BatchPipe(PanelWriter& writer);
  ~BatchPipe();
  BatchPipe(const BatchPipe&) = delete;
  BatchPipe& operator=(const BatchPipe&) = delete;

  // Copies the row's texts (and a fact's coding ids, as LEB128 varints)
  // into the batch being filled.
  void add(const PatientRow& row);
  void add(const FactRow& row, const std::vector<std::uint32_t>& code, const std::vector<std::uint32_t>& valueCodes,
           const std::vector<std::uint32_t>& category, const std::vector<std::uint32_t>& bodySite);

  // Hands over the last batch and waits until every row is written; the
  // first SQLite failure, or SQLITE_OK.
  int finish();
  // Stops the writing: rows not yet written are dropped.
  void abort();
  bool failed() const { return failure_.load() != 0; }

 private:
  struct Batch {
    std::string texts;
    std::vector<PatientRow> patients;
    std::vector<FactRow> facts;
  };
  // Room for a row with `bytes` of texts (handing the batch over when full).
  void reserve(std::size_t bytes);
  std::string_view keep(std::string_view text);
  std::string_view keepIds(const std::vector<std::uint32_t>& ids);
  void handOver();
  void write();

  PanelWriter& writer_;
  std::unique_ptr<Batch> filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> full_;
  std::vector<std::unique_ptr<Batch>> empty_;
  bool closed_ = false;
  std::atomic<bool> aborted_ = false;
  std::atomic<int> failure_ = 0;
  std::thread thread_;
};

}  // namespace tavrin::importer
