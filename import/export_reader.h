#pragma once
// Reads one file of a FHIR export, Bundles or Bulk Data NDJSON, and hands its
// resources to a sink with the file, line and entry each starts at.
//
// NDJSON is streamed: read in large chunks into one padded buffer, split on
// newlines and each line parsed on its own, so memory does not grow with the
// file. A JSON document (a Bundle or a single resource) is read and parsed
// whole; one larger than maxDocumentBytes is refused.
#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "coding_table.h"
#include "resource_reader.h"
#include "resource_sink.h"
#include "tavrin/registry/limits.h"

namespace tavrin::importer {

inline constexpr std::uint64_t maxDocumentBytes = limits::exportDocumentBytes;
inline constexpr std::size_t ndjsonChunkBytes = limits::ndjsonChunkBytes;
inline constexpr std::size_t maxLineBytes = limits::ndjsonLineBytes;

struct FileOutcome {
  std::string error;     // why the file cannot be read at all
  bool stopped = false;  // the sink asked to stop
};

class ExportReader {
 public:
  explicit ExportReader(CodingTable& codings) : reader_(codings) {}
  // `name` is how messages call the file; `file` its index in the panel.
  FileOutcome readFile(const std::string& path, const std::string& name, std::uint32_t file, ResourceSink& sink);

 private:
  struct LineCounter;
  enum class Format { json, ndjson };
  Format sniff(int fd, std::uint64_t size);
  // `size` is the file's size when it was opened: reading more or less is a
  // file that changed.
  FileOutcome readNdjson(int fd, std::uint64_t size, const std::string& name, std::uint32_t file, ResourceSink& sink);
  // Empty error and `notSingle` set when the file holds more than one document.
  FileOutcome readDocument(int fd, std::uint64_t size, const std::string& name, std::uint32_t file, ResourceSink& sink,
                           bool& notSingle);
  void readLine(const char* begin, const char* end, std::size_t capacity, std::uint32_t file, std::uint32_t line,
                ResourceSink& sink, std::size_t& good, std::string& firstBad, std::uint32_t& firstBadLine);
  simdjson::error_code resource(simdjson::ondemand::object& object, const record::Source& at, LineCounter& lines,
                                ResourceSink& sink, simdjson::ondemand::document* wholeLine);
  simdjson::error_code entries(simdjson::ondemand::object& bundle, std::uint32_t file, LineCounter& lines,
                               ResourceSink& sink, bool& hasEntries);
  simdjson::error_code patientUrls(simdjson::ondemand::object& bundle, ResourceSink& sink, bool& hasEntries);

  ResourceReader reader_;
  ResourceRead read_;
  simdjson::ondemand::parser lineParser_;
  simdjson::ondemand::parser documentParser_;
  std::unique_ptr<char[]> chunk_;
  std::size_t chunkCapacity_ = 0;
  std::unique_ptr<char[]> document_;  // not cleared before use: read over whole
  std::size_t documentCapacity_ = 0;
};

}  // namespace tavrin::importer
