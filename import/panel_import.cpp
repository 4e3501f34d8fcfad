/*
 * Replaces the panel in a store with the contents of the named export files, inside one
 * transaction. The inputs and the panel name are settled before the store is opened; then the
 * reader hands the files to the session, whose rows go through the pipe to the writer. The file
 * list and the panel's own row come last, followed by the commit and a checkpoint. Once the writer
 * exists, a failed or cancelled import leaves through giveUp, which undoes what was begun.
 */
#include "tavrin/import/panel_import.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "batch_pipe.h"
#include "export_reader.h"
#include "import_session.h"
#include "input_files.h"
#include "panel_writer.h"
#include "store_file.h"
#include "store_schema.h"

namespace tavrin::importer {
namespace {

// Gives a text such as 2031-03-05T07:08:09Z, 20 characters, well within the buffer.
std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

// Counts every problem but stores just the first `kept` of them, so a bad export cannot grow the
// list without limit.
void ProblemList::add(ImportProblem problem) {
  ++count;
  if (first.size() < kept) first.push_back(std::move(problem));
}

ImportOutcome importExport(const std::string& storePath, const std::vector<std::string>& inputs,
                           const ImportOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  ImportOutcome outcome;
  ImportSummary& summary = outcome.summary;
  const auto elapsed = [&] {
    summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };

  const InputList inputList = listInputs(inputs);
  if (!inputList.error.empty()) {
    outcome.error = inputList.error;
    return outcome;
  }
  std::vector<std::string> names;
  for (const InputFile& file : inputList.files) {
    names.push_back(file.name);
    summary.bytes += file.bytes;
  }
  summary.files = names.size();

  const std::string panelName = options.panelName.empty() ? baseName(inputs.front()) : options.panelName;
  // Checked before the store is opened, so that a refused name leaves nothing to undo.
  if (auto problem = panelNameProblem(panelName)) {
    outcome.error = std::move(*problem);
    return outcome;
  }

  WritableStore store = openForImport(storePath, options.storeLocked);
  if (!store.error.empty()) {
    outcome.error = store.error;
    return outcome;
  }
  PanelWriter writer(store.connection.get());
  std::optional<BatchPipe> rows;
  // The order matters: the pipe is stopped before the rollback drops the statements it writes
  // with, and the connection is closed before restoreUnfilled works on the path. `rows` is still
  // empty when begin() fails.
  const auto giveUp = [&](std::string error) {
    if (rows) {
      rows->abort();
      rows->finish();
    }
    writer.rollback();
    store.connection.close();
    restoreUnfilled(storePath, store);
    outcome.error = std::move(error);
    elapsed();
    return std::move(outcome);
  };
  const auto storeFailure = [&](int code) {
    // The argument is built before giveUp runs, so SQLite's message is read while the connection
    // is still open.
    return giveUp(describe(store.connection.get(), code, "the panel store cannot be written") +
                  "; the store is unchanged");
  };
  if (const int code = writer.begin(store.isNew   ? PanelWriter::Tables::create
                                    : store.older ? PanelWriter::Tables::replace
                                                  : PanelWriter::Tables::keep);
      code != SQLITE_OK)
    return storeFailure(code);

  CodingTable codings;
  ExportReader reader(codings);
  // The pipe is made after begin(), which prepares the statements its rows need.
  rows.emplace(writer);
  ImportSession session(*rows, writer, codings, names, summary, options, summary.bytes);
  std::uint64_t before = 0;
  for (std::uint32_t i = 0; i < inputList.files.size(); ++i) {
    const InputFile& file = inputList.files[i];
    // `before` is the size of the files already read: for files of 100, 250 and 50 bytes it is 0,
    // 100 and 350.
    session.startFile(before);
    const FileOutcome read = reader.readFile(file.path, file.name, i, session);
    // A store failure is looked at first, so that a read it cut short is not reported as
    // cancelled.
    if (session.failure()) return storeFailure(rows->finish());
    if (!read.error.empty()) return giveUp(read.error + "; nothing was imported");
    if (read.stopped || session.cancelled()) {
      outcome.cancelled = true;
      return giveUp("cancelled; nothing was imported");
    }
    before += file.bytes;
  }
  if (const int code = rows->finish(); code != SQLITE_OK) return storeFailure(code);
  if (const int code = session.finish(); code != SQLITE_OK) return storeFailure(code);
  if (summary.patients == 0) return giveUp("the export holds no patient that could be imported; nothing was imported");

  // The index is the same `i` that readFile was given, so the file number in a row's source finds
  // its name here.
  for (std::uint32_t i = 0; i < inputList.files.size(); ++i) {
    if (const int code = writer.insertFile(i, inputList.files[i].name, inputList.files[i].bytes); code != SQLITE_OK)
      return storeFailure(code);
  }
  if (const int code = writer.writePanel(panelName, utcNow(), summary.patients, summary.resources, summary.firstDay,
                                         summary.lastDay);
      code != SQLITE_OK)
    return storeFailure(code);
  // Should the commit fail with the transaction still open, giveUp's rollback ends it.
  if (const int code = writer.commit(); code != SQLITE_OK) return storeFailure(code);
  // The committed pages move into the database file, and the log is emptied.
  // A store that held no panel before must then hold all of it in the file
  // itself, which is what a caller may move (without its log); when the
  // pages cannot be moved (a full disk), nothing was imported. A store that
  // held a panel keeps the new one in its log, which SQLite reads and moves
  // later.
  if (const int code =
          sqlite3_wal_checkpoint_v2(store.connection.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      code != SQLITE_OK && (store.created || store.wasEmpty))
    return giveUp(storePath + ": " + describe(store.connection.get(), code, "the panel store cannot be written") +
                  "; nothing was imported");
  outcome.imported = true;
  elapsed();
  return outcome;
}

}  // namespace tavrin::importer
