/*
 * Reads FHIR value sets from JSON, either a single ValueSet or a Bundle of them, into an index.
 * readValueSetFile loads the text and hands it to readValueSetsJson, which parses it and lets
 * readDocument collect the sets in a list of its own. One Failure is passed down through all the
 * readers, and its text stops their loops once set. The sets are added to the index only after the
 * whole document has been read without a failure, so bad input leaves the index as it was.
 */
#include "tavrin/imported/value_set_json.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace tavrin::measures {
namespace {

using nlohmann::json;

// A reading failure, carried as a value so that no exception leaves this file.
struct Failure {
  // Empty means no failure so far; the readers test this instead of a return code.
  std::string what;
};

// The pointer leads into the parsed document and is valid only while that lives. A key whose value
// is JSON null is still found, so text and array report it as the wrong type.
const json* member(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// An absent member gives an empty text and no failure; the caller decides whether it was required.
std::string text(const json& object, const char* name, const std::string& where, Failure& failure) {
  const json* v = member(object, name);
  if (!v) return {};
  if (!v->is_string()) {
    failure.what = where + "." + name + " is not a string";
    return {};
  }
  return v->get<std::string>();
}

// Null means either absent or not an array. A caller that must tell them apart looks at failure.
const json* array(const json& object, const char* name, const std::string& where, Failure& failure) {
  const json* v = member(object, name);
  if (v && !v->is_array()) {
    failure.what = where + "." + name + " is not an array";
    return nullptr;
  }
  return v;
}

// Walks the expansion tree depth first and flattens it into codes. The path grows with each level,
// as in "ValueSet.expansion.contains[0].contains[1]".
void readContains(const json& list, const std::string& where, std::vector<ValueSetCode>& codes, Failure& failure) {
  for (std::size_t i = 0; i < list.size() && failure.what.empty(); ++i) {
    const json& c = list[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!c.is_object()) {
      failure.what = at + " is not an object";
      return;
    }
    const std::string system = text(c, "system", at, failure);
    const std::string code = text(c, "code", at, failure);
    const std::string display = text(c, "display", at, failure);
    const json* abstract = member(c, "abstract");
    // Entries without a system or code, and those marked abstract, are headings: they add no code,
    // but their children are still read below.
    if (!system.empty() && !code.empty() && !(abstract && abstract->is_boolean() && abstract->get<bool>()))
      codes.push_back({system, code, display});
    if (const json* nested = array(c, "contains", at, failure)) readContains(*nested, at + ".contains", codes, failure);
  }
}

// compose.include or compose.exclude: concepts listed with their system.
void readCompose(const json& list, const std::string& where, std::vector<ValueSetCode>& codes, Failure& failure) {
  for (std::size_t i = 0; i < list.size() && failure.what.empty(); ++i) {
    const json& inc = list[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!inc.is_object()) {
      failure.what = at + " is not an object";
      return;
    }
    const std::string system = text(inc, "system", at, failure);
    const json* concepts = array(inc, "concept", at, failure);
    // Must come before the test for a missing list, or the message about a wrong type would be
    // replaced by the one about filters.
    if (!failure.what.empty()) return;
    if (!concepts) {
      failure.what = at + " has no concept list (a filter or another value set needs an expansion)";
      return;
    }
    // Codes are compared together with their system, so concepts without one could not be matched.
    if (system.empty()) {
      failure.what = at + " has concepts without a system";
      return;
    }
    for (std::size_t k = 0; k < concepts->size() && failure.what.empty(); ++k) {
      const json& c = (*concepts)[k];
      const std::string cat = at + ".concept[" + std::to_string(k) + "]";
      if (!c.is_object()) {
        failure.what = cat + " is not an object";
        return;
      }
      const std::string code = text(c, "code", cat, failure);
      // A code of the wrong type already has its own message, which is kept.
      if (code.empty() && failure.what.empty()) failure.what = cat + " has no code";
      // This may add an entry after a failure; that does no harm, as the sets are then dropped as
      // a whole.
      codes.push_back({system, code, text(c, "display", cat, failure)});
    }
  }
}

// An expansion takes precedence and compose is then not looked at, even if the expansion lists
// nothing; such a set is valid and has no codes.
ValueSet readValueSet(const json& vs, const std::string& where, Failure& failure) {
  ValueSet set;
  set.url = text(vs, "url", where, failure);
  set.name = text(vs, "name", where, failure);
  if (!failure.what.empty()) return set;
  if (set.url.empty()) {
    failure.what = where + " has no url";
    return set;
  }
  const json* expansion = member(vs, "expansion");
  if (expansion) {
    if (!expansion->is_object()) {
      failure.what = where + ".expansion is not an object";
    } else if (const json* contains = array(*expansion, "contains", where + ".expansion", failure)) {
      readContains(*contains, where + ".expansion.contains", set.codes, failure);
    }
    return set;
  }
  const json* compose = member(vs, "compose");
  if (!compose || !compose->is_object()) {
    failure.what = where + " (" + set.url + ") has neither an expansion nor a compose";
    return set;
  }
  if (const json* include = array(*compose, "include", where + ".compose", failure))
    readCompose(*include, where + ".compose.include", set.codes, failure);
  // Excluded concepts are gathered in full first and then removed, so 1, 2, 3 without 2 leaves 1
  // and 3. The display text plays no part in the match.
  std::vector<ValueSetCode> excluded;
  if (const json* exclude = array(*compose, "exclude", where + ".compose", failure))
    readCompose(*exclude, where + ".compose.exclude", excluded, failure);
  std::erase_if(set.codes, [&](const ValueSetCode& c) {
    for (const ValueSetCode& x : excluded)
      if (x.system == c.system && x.code == c.code) return true;
    return false;
  });
  return set;
}

std::vector<ValueSet> readDocument(const json& doc, Failure& failure) {
  std::vector<ValueSet> sets;
  if (!doc.is_object()) {
    failure.what = "not a JSON object";
    return sets;
  }
  const std::string type = text(doc, "resourceType", "resource", failure);
  if (type == "ValueSet") {
    sets.push_back(readValueSet(doc, "ValueSet", failure));
    return sets;
  }
  if (type != "Bundle") {
    // If resourceType was not a string, text has already said so, and that message stays.
    if (failure.what.empty()) failure.what = "not a ValueSet or a Bundle (resourceType \"" + type + "\")";
    return sets;
  }
  const json* entries = array(doc, "entry", "Bundle", failure);
  // A Bundle without entries gives no sets and no failure, so reading it succeeds and adds
  // nothing.
  if (!entries) return sets;
  for (std::size_t i = 0; i < entries->size() && failure.what.empty(); ++i) {
    const std::string at = "Bundle.entry[" + std::to_string(i) + "]";
    const json& entry = (*entries)[i];
    // An entry that is not an object is reported like one that lacks a resource.
    const json* resource = entry.is_object() ? member(entry, "resource") : nullptr;
    if (!resource || !resource->is_object()) {
      failure.what = at + " has no resource";
      break;
    }
    // Other resources a package bundles (libraries, measures) are passed over.
    if (text(*resource, "resourceType", at + ".resource", failure) != "ValueSet") continue;
    sets.push_back(readValueSet(*resource, at + ".resource", failure));
  }
  return sets;
}

}  // namespace

// Returns an empty text on success, otherwise the source name and what went wrong.
std::string readValueSetsJson(std::string_view text, std::string_view sourceName, ValueSetIndex& into) {
  Failure failure;
  std::vector<ValueSet> sets;
  try {
    // The last argument tells the parser not to throw; malformed text comes back as a discarded
    // value instead.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
      failure.what = "not valid JSON";
    } else {
      sets = readDocument(doc, failure);
    }
  } catch (const std::exception& e) {
    failure.what = e.what();
  }
  if (!failure.what.empty()) return std::string(sourceName) + ": " + failure.what;
  // Added in document order, so of two sets with the same url in one Bundle the later one remains.
  for (ValueSet& s : sets) into.add(std::move(s));
  return {};
}

std::string readValueSetFile(const std::string& path, ValueSetIndex& into) {
  // Binary mode hands the parser the bytes as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot be opened";
  std::ostringstream content;
  // An empty file leaves content empty, which the JSON reader then reports as not valid JSON.
  content << in.rdbuf();
  if (in.bad()) return path + ": cannot be read";
  return readValueSetsJson(content.str(), path, into);
}

}  // namespace tavrin::measures
