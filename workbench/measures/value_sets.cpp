/*
 * Holds value sets by URL and answers whether a code belongs to one. Adding a set also builds a
 * hash of system and code keys, so membership is a key lookup and not a scan of the codes. An
 * unknown URL behaves like an empty set, so callers who must tell the two apart ask has() first.
 */
#include "tavrin/measures/value_sets.h"

namespace tavrin::measures {
// The separator keeps the two parts distinct: without it, "ab" with "c" and "a" with "bc" would
// share a key.
std::string codingKey(std::string_view system, std::string_view code) {
  std::string k;
  k.reserve(system.size() + code.size() + 1);
  k.append(system).push_back('|');
  k.append(code);
  return k;
}

void ValueSetIndex::add(ValueSet set) {
  Entry entry;
  entry.keys.reserve(set.codes.size());
  for (const ValueSetCode& c : set.codes) entry.keys.insert(codingKey(c.system, c.code));
  // Copied before the set is moved into the entry, because the map key is still needed afterwards.
  // A second set with the same URL replaces the first.
  std::string url = set.url;
  entry.set = std::move(set);
  sets_.insert_or_assign(std::move(url), std::move(entry));
}

bool ValueSetIndex::has(std::string_view url) const { return find(url) != nullptr; }

const ValueSet* ValueSetIndex::find(std::string_view url) const {
  const auto it = sets_.find(std::string(url));
  return it == sets_.end() ? nullptr : &it->second.set;
}

bool ValueSetIndex::contains(std::string_view url, std::string_view system, std::string_view code) const {
  const auto it = sets_.find(std::string(url));
  return it != sets_.end() && it->second.keys.count(codingKey(system, code)) != 0;
}

bool ValueSetIndex::containsAny(std::string_view url, const std::vector<record::Coding>& codings) const {
  return firstIn(url, codings) != nullptr;
}

// The caller's order decides, not the set's. The result points into the given vector and is valid
// no longer than that vector.
const record::Coding* ValueSetIndex::firstIn(std::string_view url, const std::vector<record::Coding>& codings) const {
  const auto it = sets_.find(std::string(url));
  if (it == sets_.end()) return nullptr;
  for (const record::Coding& c : codings)
    if (it->second.keys.count(codingKey(c.system, c.code)) != 0) return &c;
  return nullptr;
}

}  // namespace tavrin::measures
