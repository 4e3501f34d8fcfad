/*
 * Turns the bytes of one export file into calls on a ResourceSink. readFile opens the file, lets
 * sniff choose from its head between one whole JSON document and NDJSON, and falls back to NDJSON
 * when readDocument finds more text after the first value. Both ways meet in resource, which reads
 * by resource type and passes a Bundle to entries, which in turn calls resource for what its
 * entries hold. simdjson's On-Demand values are read forward from a live buffer, so the order of
 * reads, resets and rewinds matters, and a buffer may be moved or refilled only once its resources
 * have gone to the sink.
 */
#include "export_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "resource_types.h"

namespace tavrin::importer {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

namespace {

// simdjson may load bytes past the end of its input, so both buffers are allocated with this much
// room beyond the text they hold.
constexpr std::size_t padding = simdjson::SIMDJSON_PADDING;
// How much of a file sniff looks at before it decides: 1 MiB.
constexpr std::size_t sniffBytes = 1u << 20;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Skips a UTF-8 byte order mark.
const char* afterBom(const char* begin, const char* end) {
  // The length is tested first, so that fewer than three bytes are not compared.
  return end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0 ? begin + 3 : begin;
}

// A document read whole touches each page of its buffer once: faulting it in
// by huge pages, where the system allows it, costs less than the reading.
void adviseHugePages(char* buffer, std::size_t size) {
  // madvise wants a start on a page boundary, so the start is rounded up and the end down, and
  // only pages wholly inside the buffer are named. A buffer at address 5000 of 10000 bytes gives
  // 8192 to 12288. One too small to hold a whole page is left alone. The result is ignored, since
  // this is only advice to the system.
  constexpr std::uintptr_t page = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(buffer) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Reads until `size` bytes are in or the file ends; the bytes read, or -1.
ssize_t readFully(int fd, char* into, std::size_t size) {
  // One read may return fewer bytes than asked for, so the loop goes on until the size is reached
  // or a read gives 0. A read interrupted by a signal is tried again. An error after some bytes
  // were read still gives -1, with errno left for the caller's message.
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, into + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Whether a document has been read to its end: no value follows the one read.
bool atEnd(od::document& document) {
  // simdjson answers OUT_OF_BOUNDS for the location once its tokens are used up, so this tells
  // something only after the value itself has been consumed.
  const char* position = nullptr;
  return document.current_location().get(position) == simdjson::OUT_OF_BOUNDS;
}

std::string jsonError(error_code e) { return simdjson::error_message(e); }

std::string changedWhileRead(const std::string& name) {
  return name + " changed while it was read (written to, cut short or replaced)";
}

// A string value as written, without unescaping it into the parser's string
// buffer (which has room for each string once); false when it has escapes.
bool rawString(od::value& value, std::string_view& out) {
  const std::string_view token = value.raw_json_token();
  if (token.size() < 2 || token.front() != '"') return false;
  const std::size_t close = token.find('"', 1);
  if (close == std::string_view::npos) return false;
  out = token.substr(1, close - 1);
  return out.find('\\') == std::string_view::npos;
}

}  // namespace

// The 1-based line of a position in a document read whole, counting newlines
// from the last position asked about (positions come in document order); or
// one line for every position, for a Bundle on a line of NDJSON.
struct ExportReader::LineCounter {
  const char* base = nullptr;
  // `line` is the number of the line this position is on; the two change together.
  const char* at = nullptr;
  std::uint32_t line = 1;
  // Set for NDJSON, where readLine fills in `line` and positions are not counted.
  bool fixed = false;

  std::uint32_t lineAt(const char* position) {
    if (fixed || !base) return line;
    // A position behind the last one starts the count again from the top, so the answer stays
    // right at the cost of a second scan.
    if (position < at) {
      at = base;
      line = 1;
    }
    for (const char* p = at; p < position;) {
      const void* found = std::memchr(p, '\n', static_cast<std::size_t>(position - p));
      if (!found) break;
      ++line;
      p = static_cast<const char*>(found) + 1;
    }
    at = position;
    return line;
  }
  std::uint32_t lineOf(od::value& value) {
    const char* position = nullptr;
    // With no location to be had, the line last counted stands in, as a line number is not worth
    // failing the read for.
    if (value.current_location().get(position) != SUCCESS) return line;
    return lineAt(position);
  }
};

FileOutcome ExportReader::readFile(const std::string& path, const std::string& name, std::uint32_t file,
                                   ResourceSink& sink) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {name + " cannot be read: " + std::strerror(errno)};
  struct stat status;
  // The check is made on the open descriptor, not on the path, so it concerns the same file that
  // is then read. A directory can be opened for reading too and is turned away here.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return {name + " is not a regular file"};
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  FileOutcome outcome;
  // The name can only settle for NDJSON; with another name, the content decides.
  const bool ndjsonByName = path.size() > 7 && path.ends_with(".ndjson");
  bool notSingle = false;
  if (!ndjsonByName && sniff(fd, size) == Format::json) {
    outcome = readDocument(fd, size, name, file, sink, notSingle);
  } else {
    notSingle = true;
  }
  // readDocument sees the second value in its first pass, before it gives the sink a resource or a
  // rejection, so reading the file again as NDJSON reports nothing twice. Patient URLs may have
  // been passed on by then.
  if (notSingle && outcome.error.empty()) {
    // readNdjson reads from the file offset, while sniff and readDocument use pread, which leaves
    // the offset alone; it has to be at 0 here.
    if (::lseek(fd, 0, SEEK_SET) != 0) outcome.error = name + " cannot be read: " + std::strerror(errno);
    else outcome = readNdjson(fd, size, name, file, sink);
  }
  // A file written, cut or replaced in place while it was read holds
  // neither what it held nor what it holds now.
  struct stat after;
  // Size and modification time, to the nanosecond, are compared with those taken at the opening.
  // Resources have already gone to the sink by now, so the error in the outcome is what tells the
  // caller not to rely on them.
  if (outcome.error.empty() && !outcome.stopped &&
      (::fstat(fd, &after) != 0 || after.st_size != status.st_size || after.st_mtim.tv_sec != status.st_mtim.tv_sec ||
       after.st_mtim.tv_nsec != status.st_mtim.tv_nsec)) {
    outcome.error = changedWhileRead(name);
  }
  ::close(fd);
  return outcome;
}

// A file is one JSON document when it starts with '{' and that value does
// not end on its first line with more text after it; anything else is NDJSON.
ExportReader::Format ExportReader::sniff(int fd, std::uint64_t size) {
  std::vector<char> head(static_cast<std::size_t>(std::min<std::uint64_t>(size, sniffBytes)));
  const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
  // An empty file and a failed read both go to readNdjson, which finds no lines in the one and
  // meets and reports a lasting failure of the other.
  if (n <= 0) return Format::ndjson;
  const char* end = head.data() + n;
  const char* p = afterBom(head.data(), end);
  while (p < end && isSpace(*p)) ++p;
  if (p == end || *p != '{') return Format::ndjson;
  // Counts open brackets outside strings. Braces and square brackets share one count, as only the
  // end of the first value matters here and the parser checks their pairing later.
  int depth = 0;
  bool inString = false;
  for (; p < end; ++p) {
    const char c = *p;
    if (inString) {
      // The byte after a backslash is passed over, so that an escaped quote does not end the
      // string.
      if (c == '\\') ++p;
      else if (c == '"') inString = false;
      else if (c == '\n') return Format::json;  // not JSON either way; the document reader says so
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') ++depth;
    else if (c == '}' || c == ']') {
      if (--depth == 0) break;
    } else if (c == '\n') {
      return Format::json;  // the first value goes on past its line
    }
  }
  // `p` can be one past `end` when a backslash is the last byte of the head, hence >= and not ==.
  if (p >= end) return Format::json;  // undecided within the head: the document reader finds out
  // `p` stands on the bracket that closed the first value, so the search for more text begins one
  // after it.
  for (++p; p < end; ++p) {
    if (!isSpace(*p)) return Format::ndjson;
  }
  // Only white space follows the value as far as the head reaches. If the head is the whole file,
  // it is one document; if the file goes on, it is read line by line, which needs no buffer of the
  // file's size.
  return static_cast<std::uint64_t>(n) < size ? Format::ndjson : Format::json;
}

FileOutcome ExportReader::readNdjson(int fd, std::uint64_t size, const std::string& name, std::uint32_t file,
                                     ResourceSink& sink) {
  // The buffer stays for later files, at the size long lines have grown it to. chunkCapacity_
  // counts the text only, without the padding.
  if (!chunk_) {
    chunkCapacity_ = ndjsonChunkBytes;
    chunk_ = std::make_unique_for_overwrite<char[]>(chunkCapacity_ + padding);
  }
  std::size_t length = 0;  // bytes in the buffer
  std::size_t start = 0;   // where the next line starts
  std::uint32_t line = 0;  // lines before `start`
  std::uint64_t consumed = 0;
  bool atEnd = false;
  bool skippingLongLine = false;
  bool firstChunk = true;
  std::size_t good = 0;
  std::string firstBad;
  std::uint32_t firstBadLine = 0;

  for (;;) {
    char* buffer = chunk_.get();
    // The buffer is empty on the first turn of the loop, so the byte order mark is looked for on
    // the turn after the first read.
    if (firstChunk && length > 0) {
      start = static_cast<std::size_t>(afterBom(buffer, buffer + length) - buffer);
      firstChunk = false;
    }
    // Parses each complete line where it lies, before the code below moves or overwrites the
    // buffer.
    for (;;) {
      const void* found = std::memchr(buffer + start, '\n', length - start);
      if (!found) break;
      const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - buffer);
      ++line;
      // This newline ends the line that was too long. The rest of that line is dropped, but the
      // line has been counted, so later numbers stay right.
      if (skippingLongLine) {
        skippingLongLine = false;
      } else {
        // The capacity is what is allocated from the line's start to the end of the buffer,
        // padding included, which lets simdjson see that it may read past the line.
        readLine(buffer + start, buffer + newline, chunkCapacity_ + padding - start, file, line, sink, good, firstBad,
                 firstBadLine);
      }
      start = newline + 1;
    }
    if (atEnd) {
      // A last line without a newline at its end is a line too.
      if (start < length && !skippingLongLine) {
        ++line;
        readLine(buffer + start, buffer + length, chunkCapacity_ + padding - start, file, line, sink, good, firstBad,
                 firstBadLine);
      }
      break;
    }
    // What is left is the beginning of an unfinished line. It can equal the capacity only if
    // `start` is 0 and the full buffer holds no newline, which is why the copy below takes the
    // buffer from its beginning.
    std::size_t rest = length - start;
    if (skippingLongLine) {
      rest = 0;
    } else if (rest == chunkCapacity_) {
      // A line longer than the buffer: a larger buffer, up to a limit past
      // which the line is skipped.
      if (chunkCapacity_ < maxLineBytes) {
        // The capacity is tested before it is doubled, so it may end up above maxLineBytes.
        // `buffer` must be fetched again afterwards, as the old memory is gone.
        auto larger = std::make_unique_for_overwrite<char[]>(chunkCapacity_ * 2 + padding);
        std::memcpy(larger.get(), buffer, chunkCapacity_);
        chunk_ = std::move(larger);
        chunkCapacity_ *= 2;
        buffer = chunk_.get();
      } else {
        // line + 1, because the newline that counts this line has not been met. readLine never
        // sees the line, so it changes neither `good` nor `firstBad`.
        sink.rejected({file, line + 1, 0}, "the line is longer than " + std::to_string(maxLineBytes >> 20) + " MiB");
        skippingLongLine = true;
        rest = 0;
      }
    }
    // Source and target may overlap, so memmove and not memcpy.
    if (rest > 0 && start > 0) std::memmove(buffer, buffer + start, rest);
    length = rest;
    start = 0;
    // There is room left at this point, since a full buffer was grown or dropped above. A result
    // of 0 therefore means the end of the file and not a request for no bytes.
    const ssize_t n = readFully(fd, buffer + length, chunkCapacity_ - length);
    if (n < 0) return {name + " cannot be read: " + std::strerror(errno)};
    if (n == 0) atEnd = true;
    length += static_cast<std::size_t>(n);
    consumed += static_cast<std::uint64_t>(n);
    // Before the end the total may not pass the size at opening, and at the end it must equal it.
    // This comes before the new bytes are parsed, so text from a file that grew past that size is
    // not taken in.
    if (atEnd ? consumed != size : consumed > size) return {changedWhileRead(name)};
    if (!sink.progress(consumed)) return {{}, true};
  }
  // Bad lines among good ones are only rejections. When no line was good and at least one was bad,
  // the file as a whole is refused, with the first bad line as the reason.
  if (good == 0 && !firstBad.empty())
    return {name + " is not JSON or NDJSON (line " + std::to_string(firstBadLine) + ": " + firstBad + ")"};
  return {};
}

void ExportReader::readLine(const char* begin, const char* end, std::size_t capacity, std::uint32_t file,
                            std::uint32_t line, ResourceSink& sink, std::size_t& good, std::string& firstBad,
                            std::uint32_t& firstBadLine) {
  const char* p = begin;
  while (p < end && isSpace(*p)) ++p;
  if (p == end) return;  // a blank line
  const record::Source at{file, line, 0};
  // The message is copied for readNdjson before it is moved to the sink, and only the first one is
  // kept.
  const auto bad = [&](std::string message) {
    if (firstBad.empty()) {
      firstBad = message;
      firstBadLine = line;
    }
    sink.rejected(at, std::move(message));
  };
  od::document document;
  // The capacity shrinks by the white space skipped at the front, so that it still ends where the
  // buffer does.
  error_code e =
      lineParser_.iterate(p, static_cast<std::size_t>(end - p), capacity - static_cast<std::size_t>(p - begin))
          .get(document);
  od::json_type type = od::json_type::object;
  // Asked before get_object, so that an array, a number or a string is reported as not being an
  // object instead of as broken JSON.
  if (e == SUCCESS) e = document.type().get(type);
  if (e == SUCCESS && type != od::json_type::object) return bad("not a JSON object");
  od::object object;
  if (e == SUCCESS) e = document.get_object().get(object);
  if (e != SUCCESS) return bad("not JSON: " + jsonError(e));
  LineCounter lines;
  lines.line = line;
  lines.fixed = true;
  // A value that does not end the line is not one line of NDJSON; nor is a
  // line cut short, which a value skipped unread would not show otherwise.
  const char* last = end;
  while (last > p && isSpace(last[-1])) --last;
  // `p` is on a character that is not white space, so last[-1] lies within the line. '\r' counts
  // as white space, so lines ending in CRLF pass.
  if (last[-1] != '}') return bad("not JSON: the line does not end with the object's closing brace");
  // The document goes along so that resource can check, for a Medication or a kept type, that the
  // line ends with the object before the sink is given anything.
  e = resource(object, at, lines, sink, &document);
  if (e != SUCCESS) return bad("not JSON: " + jsonError(e));
  // Counts lines that are JSON, including those whose resource was rejected or is of another type.
  ++good;
}

error_code ExportReader::resource(od::object& object, const record::Source& at, LineCounter& lines, ResourceSink& sink,
                                  od::document* wholeLine) {
  od::value typeValue;
  // resourceType need not be the first field, so the search goes round the whole object.
  error_code e = object.find_field_unordered("resourceType").get(typeValue);
  if (e == simdjson::NO_SUCH_FIELD) {
    sink.rejected(at, "no resourceType");
    return SUCCESS;
  }
  if (e) return e;
  std::string_view typeName;
  e = typeValue.get_string().get(typeName);
  // A missing, empty or non-string type concerns this resource alone: it is reported and SUCCESS
  // returned, so the caller goes on. A returned error means the JSON cannot be read further.
  if (e == simdjson::INCORRECT_TYPE || (e == SUCCESS && typeName.empty())) {
    sink.rejected(at, "no resourceType");
    return SUCCESS;
  }
  if (e) return e;
  if (typeName == "Bundle") {
    // The search for resourceType moved the cursor into the object. Without the reset, fields
    // standing before it would be missed.
    if (auto reset = object.reset(); reset.error()) return reset.error();
    bool hasEntries = false;
    return entries(object, at.file, lines, sink, hasEntries);
  }
  const auto type = keptType(typeName);
  if (!type) {
    // A Medication is not stored as a resource of its own. It is read for its code, which requests
    // may refer to, and is then counted among the other types below.
    if (typeName == "Medication") {
      if (auto reset = object.reset(); reset.error()) return reset.error();
      if ((e = reader_.readMedication(object, read_))) return e;
      if (wholeLine && !atEnd(*wholeLine)) return simdjson::TRAILING_CONTENT;
      sink.medication(read_);
    }
    sink.otherType(typeName);
    return SUCCESS;
  }
  if (auto reset = object.reset(); reset.error()) return reset.error();
  e = reader_.read(object, *type, read_);
  if (e) return e;
  // Checked before the sink is called: once a resource is handed over, it could not be taken back
  // when the line turns out to go on.
  if (wholeLine && !atEnd(*wholeLine)) return simdjson::TRAILING_CONTENT;
  sink.kept(read_, at);
  return SUCCESS;
}

error_code ExportReader::entries(od::object& bundle, std::uint32_t file, LineCounter& lines, ResourceSink& sink,
                                 bool& hasEntries) {
  for (auto field : bundle) {
    std::string_view key;
    od::value value;
    if (error_code e = field.unescaped_key().get(key)) return e;
    if (error_code e = field.value().get(value)) return e;
    if (key != "entry") continue;
    od::array list;
    // An `entry` that is not an array is passed over and leaves hasEntries as it was; an error
    // that isJsonError picks out ends the walk.
    if (error_code e = value.get_array().get(list)) {
      if (isJsonError(e)) return e;
      continue;
    }
    hasEntries = true;
    // Entries count from 1, as 0 in a Source means the resource was in no entry.
    std::uint32_t index = 0;
    for (auto element : list) {
      ++index;
      od::value entryValue;
      if (error_code e = element.get(entryValue)) return e;
      // Taken before the entry is opened, since the location moves on with reading.
      const std::uint32_t entryLine = lines.lineOf(entryValue);
      od::object entry;
      if (error_code e = entryValue.get_object().get(entry)) {
        if (isJsonError(e)) return e;
        sink.rejected({file, entryLine, index}, "the entry is not a JSON object");
        continue;
      }
      bool hasResource = false;
      for (auto entryField : entry) {
        std::string_view entryKey;
        od::value resourceValue;
        if (error_code e = entryField.unescaped_key().get(entryKey)) return e;
        if (error_code e = entryField.value().get(resourceValue)) return e;
        if (entryKey != "resource") continue;
        hasResource = true;
        const record::Source at{file, lines.lineOf(resourceValue), index};
        od::object resourceObject;
        if (error_code e = resourceValue.get_object().get(resourceObject)) {
          if (isJsonError(e)) return e;
          sink.rejected(at, "the entry's resource is not a JSON object");
          continue;
        }
        // A nested Bundle comes back into entries through this call, and its entries count from 1
        // again. No document is passed, because the resource ends inside one and more text after
        // it is expected.
        if (error_code e = resource(resourceObject, at, lines, sink, nullptr)) return e;
      }
      if (!hasResource) sink.rejected({file, entryLine, index}, "the entry has no resource");
    }
  }
  return SUCCESS;
}

// The first pass over a Bundle read whole: the fullUrl of every Patient
// entry (nested Bundles too), so references by full URL resolve whatever the
// order of the entries.
error_code ExportReader::patientUrls(od::object& bundle, ResourceSink& sink, bool& hasEntries) {
  for (auto fieldResult : bundle) {
    od::field field;
    if (error_code e = std::move(fieldResult).get(field)) return e;
    // Keys and values are compared as written in this pass. Unescaping them would use up room in
    // the parser's string buffer that the second pass needs.
    if (!(field.key() == "entry")) continue;
    od::array list;
    if (error_code e = field.value().get_array().get(list)) {
      if (isJsonError(e)) return e;
      continue;
    }
    hasEntries = true;
    for (auto element : list) {
      od::object entry;
      if (error_code e = element.get_object().get(entry)) {
        if (isJsonError(e)) return e;
        continue;
      }
      // fullUrl, id and resourceType may come in any order within the entry, so they are gathered
      // here and judged after its last field.
      std::string_view fullUrl, id;
      bool isPatient = false;
      for (auto entryFieldResult : entry) {
        od::field entryField;
        if (error_code e = std::move(entryFieldResult).get(entryField)) return e;
        if (entryField.key() == "fullUrl") {
          // A URL with escapes is dropped, so the entry gives the sink no pair.
          if (!rawString(entryField.value(), fullUrl)) fullUrl = {};
          continue;
        }
        if (!(entryField.key() == "resource")) continue;
        od::object resource;
        if (error_code e = entryField.value().get_object().get(resource)) {
          if (isJsonError(e)) return e;
          continue;
        }
        bool nested = false;
        for (auto resourceFieldResult : resource) {
          od::field resourceField;
          if (error_code e = std::move(resourceFieldResult).get(resourceField)) return e;
          if (resourceField.key() == "resourceType") {
            std::string_view type;
            if (rawString(resourceField.value(), type)) isPatient = type == "Patient";
          } else if (resourceField.key() == "id") {
            if (!rawString(resourceField.value(), id)) id = {};
          } else if (resourceField.key() == "entry") {
            // Only a Bundle's entries hold resources; the nested Bundle is
            // walked as one object holding the entry array.
            nested = true;
          }
        }
        if (nested) {
          // The loop above has walked past the nested entry array, so the object is put back to
          // its start before it is walked again as a Bundle.
          if (auto reset = resource.reset(); reset.error()) return reset.error();
          bool inner = false;
          if (error_code e = patientUrls(resource, sink, inner)) return e;
        }
      }
      if (isPatient && !fullUrl.empty() && !id.empty()) sink.patientUrl(fullUrl, id);
    }
  }
  return SUCCESS;
}

FileOutcome ExportReader::readDocument(int fd, std::uint64_t size, const std::string& name, std::uint32_t file,
                                       ResourceSink& sink, bool& notSingle) {
  if (size > maxDocumentBytes) {
    // Rounded up, so that a document just over the limit does not read as
    // one of the limit's size.
    return {name + " is one JSON document of " + std::to_string((size + (1u << 20) - 1) >> 20) +
            " MiB; documents over " + std::to_string(maxDocumentBytes >> 20) +
            " MiB are not read whole (export the data as NDJSON)"};
  }
  // Grown when a larger document comes and kept for the next one.
  if (documentCapacity_ < size + padding) {
    documentCapacity_ = static_cast<std::size_t>(size) + padding;
    document_ = std::make_unique_for_overwrite<char[]>(documentCapacity_);
    adviseHugePages(document_.get(), documentCapacity_);
  }
  char* const data = document_.get();
  const ssize_t n = ::pread(fd, data, static_cast<std::size_t>(size), 0);
  if (n < 0) return {name + " cannot be read: " + std::strerror(errno)};
  if (static_cast<std::uint64_t>(n) != size) return {changedWhileRead(name)};
  // The buffer is neither cleared nor new each time, so without this the padding could hold bytes
  // of an earlier, longer document.
  std::memset(data + size, 0, padding);
  const char* begin = afterBom(data, data + size);
  const auto length = static_cast<std::size_t>(data + size - begin);
  LineCounter lines;
  lines.base = lines.at = data;
  // Input that ends inside a value gets a message of its own with the last line's number, since
  // its cause is usually a shortened file. Other errors name a line only when the parser still has
  // a position.
  const auto notJson = [&](error_code e, const char* where) {
    if (e == simdjson::INCOMPLETE_ARRAY_OR_OBJECT || e == simdjson::UNCLOSED_STRING) {
      return FileOutcome{name + " is not complete JSON: it ends at line " +
                         std::to_string(lines.lineAt(begin + length)) + " inside a value (the file may be cut short)"};
    }
    const std::string place = where ? " at line " + std::to_string(lines.lineAt(where)) : std::string();
    return FileOutcome{name + " is not valid JSON" + place + ": " + jsonError(e)};
  };

  od::document document;
  error_code e = documentParser_.iterate(begin, length, length + padding).get(document);
  od::object root;
  if (e == SUCCESS) e = document.get_object().get(root);
  if (e) return notJson(e, nullptr);

  // First pass: the resource's type, every Patient entry's full URL, and
  // whether the document ends where its value does.
  od::value typeValue;
  std::string_view typeName;
  e = root.find_field_unordered("resourceType").get(typeValue);
  if (e == SUCCESS) e = typeValue.get_string().get(typeName);
  if (e == simdjson::NO_SUCH_FIELD || e == simdjson::INCORRECT_TYPE) {
    return {name + " is neither a FHIR Bundle nor a FHIR resource (it has no resourceType)"};
  }
  if (e) return notJson(e, nullptr);
  const bool bundle = typeName == "Bundle";
  const auto where = [&]() -> const char* {
    const char* position = nullptr;
    return document.current_location().get(position) == SUCCESS ? position : nullptr;
  };
  if (auto reset = root.reset(); reset.error()) return notJson(reset.error(), where());
  bool hasEntries = false;
  if (bundle) {
    // This pass runs to the end before a resource is handed over, so a reference can point to a
    // Patient further down.
    e = patientUrls(root, sink, hasEntries);
  } else {
    // Moving to the next field skips the value of the one before, so this empty loop is enough to
    // bring the document to its end and to meet errors on the way.
    for (auto field : root) {
      if ((e = field.error())) break;
    }
  }
  if (e) return notJson(e, where());
  if (!atEnd(document)) {
    notSingle = true;
    return {};
  }
  // An empty entry array passes: patientUrls sets hasEntries for the array, not for its elements.
  if (bundle && !hasEntries) return {name + " is a Bundle without an entry array"};

  // Second pass: the resources.
  document.rewind();
  // The rewind starts the document afresh, so the root object must be fetched again.
  if ((e = document.get_object().get(root))) return notJson(e, nullptr);
  if (bundle) {
    e = entries(root, file, lines, sink, hasEntries);
  } else {
    // get_object has succeeded, so there is a '{' ahead and the loop stops at it.
    const char* opening = begin;
    while (isSpace(*opening)) ++opening;
    const record::Source at{file, lines.lineAt(opening), 0};
    e = resource(root, at, lines, sink, nullptr);
  }
  if (e) return notJson(e, where());
  // The only progress call for a whole document; while its resources are read, the sink has just
  // its own callbacks to notice a cancel by.
  if (!sink.progress(size)) return {{}, true};
  return {};
}

}  // namespace tavrin::importer
