/*
 * Reduces the rows and patients of a seed to a sorted map of short hashes, and tells two such maps
 * apart. Each record's JSON is hashed whole, and its values are also appended to one growing text
 * per field; those texts are hashed only after the last record, so a field's hash depends on the
 * order of the records. The map can be written as lines and read back, which lets a stored result
 * be compared with a fresh one.
 */
#include "panel_fingerprint.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "panel_json.h"
#include "tavrin/queue/panel.h"

namespace tavrin {
namespace {

// Stored fingerprints hold these hashes, so a change here makes them all differ. The 48 bits give
// 12 hex digits, which fit the buffer with their terminator.
std::string hashText(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a, cut to 48 bits
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(h & 0xFFFFFFFFFFFFull));
  return hex;
}

// Adds one record: its own hash, and its values to the per-field texts. A
// field that a record lacks adds a marker, so that a field appearing or
// vanishing changes the field's hash.
void addRecord(Fingerprint& out, std::map<std::string, std::string>& fieldTexts, const std::string& kind,
               const Json& record) {
  out[kind + " " + record["id"].get<std::string>()] = hashText(dumpJson(record));
  std::map<std::string, std::string> flat;
  for (const auto& [key, value] : record.items()) {
    // Objects are opened one level deep, giving names such as `whyDue.narrative`; arrays and
    // deeper objects are kept whole as one value.
    if (value.is_object())
      for (const auto& [inner, innerValue] : value.items()) flat[key + "." + inner] = dumpJson(innerValue);
    else flat[key] = dumpJson(value);
  }
  // Indexing adds an empty text for a name not met before, so that the next loop reaches it too.
  for (const auto& [name, text] : flat) fieldTexts[name];
  for (auto& [name, text] : fieldTexts) {
    const auto value = flat.find(name);
    text += value == flat.end() ? std::string("\x01") : value->second;
    // The separator keeps the values 1 and 23 apart from 12 and 3.
    text += '\x1e';
  }
}

void addFields(Fingerprint& out, const std::string& kind, const std::map<std::string, std::string>& fieldTexts) {
  for (const auto& [name, text] : fieldTexts) out[kind + " field " + name] = hashText(text);
}

}  // namespace

Fingerprint panelFingerprint(std::uint32_t seed) {
  Fingerprint out;
  const Json panel = panelJson(*synthesizePanel(seed));
  std::map<std::string, std::string> rowFields;
  for (const Json& row : panel["allRows"]) addRecord(out, rowFields, "row", row);
  addFields(out, "row", rowFields);
  out["panel actionableRowIds"] = hashText(dumpJson(panel["actionableRowIds"]));
  out["panel stats"] = hashText(dumpJson(panel["stats"]));

  std::map<std::string, std::string> patientFields;
  for (int i = 0; i < panelSize; ++i) addRecord(out, patientFields, "patient", toJson(synthesizePatient(i, seed)));
  addFields(out, "patient", patientFields);
  return out;
}

std::string fingerprintText(const Fingerprint& fingerprint) {
  std::string text;
  for (const auto& [key, hash] : fingerprint) text += key + "\t" + hash + "\n";
  return text;
}

Fingerprint parseFingerprint(const std::string& text) {
  Fingerprint out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // A line without a tab is skipped, so a missing or shortened text gives fewer entries and not
    // an error.
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

std::string describeChanges(const Fingerprint& expected, const Fingerprint& actual) {
  std::map<std::string, std::vector<std::string>> byKind;  // "changed row" → ids
  auto note = [&](const std::string& change, const std::string& key) {
    // Splits at the last space: "row field whyDue.narrative" becomes "row field" and
    // "whyDue.narrative". Ids and field names must therefore hold no spaces.
    const std::size_t space = key.rfind(' ');
    byKind[change + " " + key.substr(0, space)].push_back(key.substr(space + 1));
  };
  for (const auto& [key, hash] : expected) {
    const auto found = actual.find(key);
    if (found == actual.end()) note("missing", key);
    else if (found->second != hash) note("changed", key);
  }
  for (const auto& [key, hash] : actual)
    if (!expected.contains(key)) note("new", key);

  std::string out;
  for (const auto& [kind, ids] : byKind) {
    out += kind + " (" + std::to_string(ids.size()) + "):";
    // Lists at most 12 ids, while the count in parentheses covers them all.
    for (std::size_t i = 0; i < ids.size() && i < 12; ++i) out += " " + ids[i];
    if (ids.size() > 12) out += " …";
    out += "\n";
  }
  return out;
}

}  // namespace tavrin
