/*
 * Moves rows from the thread that calls add to one writer thread, using three batches that
 * circulate between them. add copies a row into the batch being filled, handOver queues that batch
 * and takes an empty one, and write inserts the rows and returns the cleared batch. The mutex
 * guards the two queues and the closed flag, while the batch being filled belongs to the adding
 * thread alone. finish gives that batch away, so no add may follow it.
 */
#include "batch_pipe.h"

#include <sqlite3.h>

namespace tavrin::importer {
namespace {

constexpr std::size_t batchTextBytes = 4u << 20;
constexpr std::size_t batchRows = 16384;
constexpr std::size_t batchesInFlight = 3;

std::size_t textBytes(const PatientRow& r) {
  return r.id.size() + r.family.size() + r.given.size() + r.mrn.size() + r.birthDate.size() + r.gender.size() +
         r.clinician.size() + r.organization.size() + r.sexExtension.size();
}

std::size_t textBytes(const FactRow& r) {
  return r.id.size() + r.status.size() + r.verification.size() + r.intent.size() + r.valueText.size() +
         r.whenStart.size() + r.whenEnd.size() + r.abatementStart.size() + r.abatementEnd.size() + r.whenAge.size() +
         r.abatementAge.size() + r.supply.size();
}

}  // namespace

BatchPipe::BatchPipe(PanelWriter& writer) : writer_(writer) {
  for (std::size_t i = 0; i < batchesInFlight; ++i) {
    auto batch = std::make_unique<Batch>();
    batch->texts.reserve(batchTextBytes);
    empty_.push_back(std::move(batch));
  }
  filling_ = std::move(empty_.back());
  empty_.pop_back();
  // Started last, because the writer uses the queues at once.
  thread_ = std::thread([this] { write(); });
}

BatchPipe::~BatchPipe() {
  // Aborting first lets finish join without storing what is still queued. After an earlier finish,
  // both calls change nothing that matters.
  abort();
  finish();
}

// Appending past the capacity would move the buffer and leave earlier rows' views dangling, so a
// batch without room is handed over first. A row larger than a whole buffer enlarges it only while
// the batch is empty and no view points into it.
void BatchPipe::reserve(std::size_t bytes) {
  Batch& batch = *filling_;
  if (batch.texts.size() + bytes <= batch.texts.capacity() && batch.patients.size() + batch.facts.size() < batchRows)
    return;
  if (!batch.texts.empty() || !batch.patients.empty() || !batch.facts.empty()) handOver();
  if (bytes > filling_->texts.capacity()) filling_->texts.reserve(bytes);
}

std::string_view BatchPipe::keep(std::string_view text) {
  std::string& texts = filling_->texts;
  const std::size_t at = texts.size();
  texts.append(text);
  return std::string_view(texts.data() + at, text.size());
}

std::string_view BatchPipe::keepIds(const std::vector<std::uint32_t>& ids) {
  std::string& texts = filling_->texts;
  const std::size_t at = texts.size();
  for (std::uint32_t id : ids) {
    while (id >= 0x80) {
      texts.push_back(static_cast<char>((id & 0x7F) | 0x80));
      id >>= 7;
    }
    texts.push_back(static_cast<char>(id));
  }
  return std::string_view(texts.data() + at, texts.size() - at);
}

void BatchPipe::add(const PatientRow& row) {
  reserve(textBytes(row));
  PatientRow& kept = filling_->patients.emplace_back(row);
  for (std::string_view* text : {&kept.id, &kept.family, &kept.given, &kept.mrn, &kept.birthDate, &kept.gender,
                                 &kept.clinician, &kept.organization, &kept.sexExtension})
    *text = keep(*text);
}

void BatchPipe::add(const FactRow& row, const std::vector<std::uint32_t>& code,
                    const std::vector<std::uint32_t>& valueCodes, const std::vector<std::uint32_t>& category,
                    const std::vector<std::uint32_t>& bodySite) {
  // A 32-bit id takes at most five varint bytes, so this is an upper bound.
  reserve(textBytes(row) + 5 * (code.size() + valueCodes.size() + category.size() + bodySite.size()));
  FactRow& kept = filling_->facts.emplace_back(row);
  kept.code = keepIds(code);
  kept.valueCodes = keepIds(valueCodes);
  kept.category = keepIds(category);
  kept.bodySite = keepIds(bodySite);
  for (std::string_view* text :
       {&kept.id, &kept.status, &kept.verification, &kept.intent, &kept.valueText, &kept.whenStart, &kept.whenEnd,
        &kept.abatementStart, &kept.abatementEnd, &kept.whenAge, &kept.abatementAge, &kept.supply})
    *text = keep(*text);
}

void BatchPipe::handOver() {
  std::unique_lock lock(mutex_);
  full_.push_back(std::move(filling_));
  changed_.notify_all();
  // Waiting releases the mutex, so the writer can return a batch. This holds the reader back when
  // SQLite is slower.
  changed_.wait(lock, [&] { return !empty_.empty(); });
  filling_ = std::move(empty_.back());
  empty_.pop_back();
}

void BatchPipe::write() {
  for (;;) {
    std::unique_ptr<Batch> batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !full_.empty() || closed_; });
      // Closing alone does not end the loop: batches still queued are taken first.
      if (full_.empty()) return;
      batch = std::move(full_.front());
      full_.pop_front();
    }
    // After an abort or a failure, batches are still cleared and returned; otherwise handOver
    // could wait forever. The abort flag is read once per batch, so a batch already begun is
    // completed unless an insert fails.
    if (!aborted_ && failure_ == 0) {
      int code = SQLITE_OK;
      // A batch's patients go in before its facts, whatever order they were added in.
      for (const PatientRow& row : batch->patients) {
        if ((code = writer_.insertPatient(row)) != SQLITE_OK) break;
      }
      if (code == SQLITE_OK) {
        for (const FactRow& row : batch->facts) {
          if ((code = writer_.insertFact(row)) != SQLITE_OK) break;
        }
      }
      if (code != SQLITE_OK) failure_ = code;
    }
    batch->texts.clear();
    batch->patients.clear();
    batch->facts.clear();
    std::lock_guard lock(mutex_);
    empty_.push_back(std::move(batch));
    changed_.notify_all();
  }
}

// A second call finds the thread already joined and returns the same result.
int BatchPipe::finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      full_.push_back(std::move(filling_));
      closed_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }
  return failure_;
}

void BatchPipe::abort() { aborted_ = true; }

}  // namespace tavrin::importer
