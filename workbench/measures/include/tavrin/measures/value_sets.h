#pragma once
// Value sets as data: each set's canonical URL (the measures name them by
// their VSAC OID URL), its name and its codes. Codes are matched by code
// system URI and code, exactly as written.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tavrin/record/patient_record.h"

namespace tavrin::measures {

struct ValueSetCode {
  std::string system;
  std::string code;
  std::string display;
};

struct ValueSet {
  std::string url;  // e.g. "http://cts.nlm.nih.gov/fhir/ValueSet/2.16.840.1.113883.3.464.1003.108.12.1018"
  std::string name;
  std::vector<ValueSetCode> codes;
};

// How a code is looked up in a set of codes: system + '|' + code.
std::string codingKey(std::string_view system, std::string_view code);

class ValueSetIndex {
 public:
  void add(ValueSet set);  // a set met again replaces the earlier one
  bool has(std::string_view url) const;
  const ValueSet* find(std::string_view url) const;
  bool contains(std::string_view url, std::string_view system, std::string_view code) const;
  // True when any coding of the list is in the set.
  bool containsAny(std::string_view url, const std::vector<record::Coding>& codings) const;
  // The first coding of the list that is in the set, or null.
  const record::Coding* firstIn(std::string_view url, const std::vector<record::Coding>& codings) const;
  std::size_t size() const { return sets_.size(); }

 private:
  struct Entry {
    ValueSet set;
    std::unordered_set<std::string> keys;  // system + '|' + code
  };
  std::unordered_map<std::string, Entry> sets_;
};

}  // namespace tavrin::measures
