#pragma once
// The distinct codings of an import, each kept once with an id, and a fact's
// list of coding ids in the compact form the store keeps (LEB128 varints).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::importer {

class CodingTable {
 public:
  struct Entry {
    std::string system;
    std::string code;
    std::string display;
    bool knownSystem = false;
  };

  // The id of a coding, added when it is new.
  std::uint32_t intern(std::string_view system, std::string_view code, std::string_view display);
  const Entry& at(std::uint32_t id) const { return entries_[id]; }
  std::size_t size() const { return entries_.size(); }

 private:
  void grow();
  std::vector<Entry> entries_;
  std::vector<std::uint64_t> hashes_;  // of each entry
  std::vector<std::uint32_t> slots_;   // open addressing: entry id + 1, 0 when free
};

// Appends the ids as varints to `out` (which is cleared first).
void encodeIds(const std::vector<std::uint32_t>& ids, std::string& out);
// Reads varints back; false when the bytes end inside one.
bool decodeIds(std::string_view bytes, std::vector<std::uint32_t>& ids);

}  // namespace tavrin::importer
