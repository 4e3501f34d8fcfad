// tavrin-store-builder <distDir> <out.cpp>
//
// Turns the built workbench document into the document store compiled into
// the host: every file under distDir, keyed by its path with a leading "/"
// ("/index.html", "/assets/…"), Brotli-compressed, plus the list of script
// hashes ("'sha256-<Base64>'") that the page's security policy allows. A file
// of a kind the store does not hold (store/stored_file_kinds.h) stops the
// build. The output is rewritten only when its text changes, so an unchanged
// document does not make the host recompile.

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "store/stored_file_kinds.h"

namespace fs = std::filesystem;
using tavrin::desktop::storedFileKind;

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Entry {
  std::string key;
  fs::path source;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> brotli;
};

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot open " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure("cannot read " + path.string());
  return bytes;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isScript(std::string_view key) { return endsWith(key, ".js") || endsWith(key, ".mjs"); }

std::vector<std::uint8_t> compress(const Entry& entry) {
  std::size_t size = BrotliEncoderMaxCompressedSize(entry.bytes.size());
  if (size == 0) throw Failure(entry.key + " is too large to compress");
  std::vector<std::uint8_t> out(size);
  // The standard window (not the large-window extension), so any RFC 7932
  // decoder reads the stream.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS,
                             storedFileKind(entry.key)->text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                             entry.bytes.size(), entry.bytes.data(), &size, out.data())) {
    throw Failure("Brotli compression failed for " + entry.key);
  }
  out.resize(size);

  // Check the round trip here rather than finding out in the running program.
  std::vector<std::uint8_t> back(entry.bytes.size() + 1);
  std::size_t backSize = back.size();
  if (BrotliDecoderDecompress(out.size(), out.data(), &backSize, back.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
      backSize != entry.bytes.size() || !std::equal(entry.bytes.begin(), entry.bytes.end(), back.begin())) {
    throw Failure("Brotli round trip failed for " + entry.key);
  }
  return out;
}

// "'sha256-" + padded standard Base64 of the SHA-256 digest + "'".
std::string scriptHash(const Entry& entry) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digestSize = 0;
  if (EVP_Digest(entry.bytes.data(), entry.bytes.size(), digest.data(), &digestSize, EVP_sha256(), nullptr) != 1) {
    throw Failure("SHA-256 failed for " + entry.key);
  }
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
  const int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digestSize));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), static_cast<std::size_t>(length)) + "'";
}

std::vector<Entry> readDocument(const fs::path& distDir) {
  std::error_code error;
  if (!fs::is_directory(distDir, error)) throw Failure(distDir.string() + " is not a directory");

  std::vector<Entry> entries;
  fs::recursive_directory_iterator it(distDir, fs::directory_options::follow_directory_symlink, error);
  if (error) throw Failure("cannot list " + distDir.string() + ": " + error.message());
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) throw Failure("cannot list " + distDir.string() + ": " + error.message());
    if (!it->is_regular_file()) continue;
    Entry entry;
    entry.source = it->path();
    entry.key = '/';
    entry.key += it->path().lexically_relative(distDir).generic_string();
    if (!storedFileKind(entry.key)) {
      throw Failure(entry.source.string() + " is of a kind the document store does not hold");
    }
    entries.push_back(std::move(entry));
  }
  if (error) throw Failure("cannot list " + distDir.string() + ": " + error.message());

  // Byte order of the keys, so the generated source does not depend on the
  // order in which the file system lists the folder.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  if (entries.empty()) throw Failure(distDir.string() + " holds no files");
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.key == "/index.html"; })) {
    throw Failure(distDir.string() + " has no index.html: the page shell must be in the store");
  }
  for (Entry& entry : entries) {
    entry.bytes = readFile(entry.source);
    entry.brotli = compress(entry);
  }
  return entries;
}

// A C++ string literal; octal escapes (never more than three digits) keep a
// following digit from being read as part of the escape.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string generate(const std::vector<Entry>& entries) {
  std::ostringstream out;
  out << "// Generated by tavrin-store-builder from the workbench document. Do not edit.\n"
         "#include \"store/document_store.h\"\n\n"
         "namespace tavrin::desktop {\n"
         "namespace {\n\n";

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    out << "// " << entry.key << ": " << entry.bytes.size() << " bytes, " << entry.brotli.size() << " compressed\n";
    out << "constexpr std::uint8_t file" << i << "[] = {";
    for (std::size_t b = 0; b < entry.brotli.size(); ++b) {
      out << (b % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(entry.brotli[b]) << ',';
    }
    out << "\n};\n\n";
  }

  out << "constexpr StoredFile files[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out << "    {" << literal(entries[i].key) << ", file" << i << ", " << entries[i].bytes.size() << "},\n";
  }
  out << "};\n\n";

  std::vector<std::string> hashes;
  for (const Entry& entry : entries) {
    if (isScript(entry.key)) hashes.push_back(scriptHash(entry));
  }
  if (hashes.empty()) {
    out << "constexpr std::span<const std::string_view> scriptHashes{};\n\n";
  } else {
    out << "constexpr std::string_view scriptHashes[] = {\n";
    for (const std::string& hash : hashes) out << "    " << literal(hash) << ",\n";
    out << "};\n\n";
  }

  out << "constexpr DocumentStore store{files, scriptHashes};\n\n"
         "}  // namespace\n\n"
         "const DocumentStore& embeddedStore() { return store; }\n\n"
         "}  // namespace tavrin::desktop\n";
  return out.str();
}

void writeIfChanged(const fs::path& path, const std::string& text) {
  std::error_code error;
  if (fs::exists(path, error)) {
    std::ifstream in(path, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && old == text) return;
  }
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), error);
    if (error) throw Failure("cannot create " + path.parent_path().string() + ": " + error.message());
  }
  // Written beside the target and renamed over it, so an interrupted build
  // never leaves half a source behind.
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw Failure("cannot write " + temporary.string());
  }
  fs::rename(temporary, path, error);
  if (error) throw Failure("cannot replace " + path.string() + ": " + error.message());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tavrin-store-builder <distDir> <out.cpp>\n");
    return 2;
  }
  try {
    const std::vector<Entry> entries = readDocument(argv[1]);
    writeIfChanged(argv[2], generate(entries));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "tavrin-store-builder: %s\n", failure.what());
    return 1;
  }
  return 0;
}
