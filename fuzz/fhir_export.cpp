// One file of a FHIR export read by the import's reader: the input is the
// file's bytes, NDJSON or a Bundle. Whatever it holds, reading ends without a
// crash, every resource handed on has a line within the file, and a refused
// file says why.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "coding_table.h"
#include "export_reader.h"
#include "resource_sink.h"

using namespace tavrin::importer;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct CheckingSink : ResourceSink {
  std::uint32_t lines = 0;
  void kept(ResourceRead& resource, const tavrin::record::Source& at) override {
    check(at.line >= 1 && at.line <= lines);
    (void)resource;
  }
  void otherType(std::string_view) override {}
  void medication(ResourceRead&) override {}
  void rejected(const tavrin::record::Source& at, std::string message) override {
    check(at.line <= lines);
    check(!message.empty());
  }
  void patientUrl(std::string_view, std::string_view) override {}
  bool progress(std::uint64_t) override { return true; }
};

std::string& inputPath() {
  static std::string path = [] {
    char pattern[] = "/tmp/fuzz-fhir-export-XXXXXX";
    const int fd = mkstemp(pattern);
    check(fd >= 0);
    close(fd);
    return std::string(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = inputPath();
  FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr);
  check(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);

  CheckingSink sink;
  sink.lines = 1;
  for (std::size_t i = 0; i < size; ++i) sink.lines += data[i] == '\n';
  CodingTable codings;
  ExportReader reader(codings);
  const FileOutcome outcome = reader.readFile(path, "input.ndjson", 0, sink);
  check(!outcome.stopped);
  (void)outcome.error;
  return 0;
}
