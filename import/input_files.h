#pragma once
// The files an import reads: each input named, or every .json and .ndjson
// file of a folder in name order (not its subfolders).
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::importer {

struct InputFile {
  std::string path;
  // How messages and the panel's sources call it: the file's own name, or
  // folder/file for a file of a folder given; the folders above stay out of
  // the store and of every text shown later.
  std::string name;
  std::uint64_t bytes = 0;
};

struct InputList {
  std::vector<InputFile> files;
  std::string error;  // an input that cannot be read; names it
};

InputList listInputs(const std::vector<std::string>& inputs);

// The base name of an input: the file's or the folder's own name.
std::string baseName(const std::string& input);

}  // namespace tavrin::importer
