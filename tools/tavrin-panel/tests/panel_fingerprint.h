#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace tavrin {

// A compact record of a seed's whole output: one hash per row and per patient
// (over its JSON record), and one hash per field over that field's values in
// every row or patient. When the output drifts, the changed rows and the
// changed fields together say where, without storing the documents.
//
// Keys are "row <id>", "patient <id>", "row field <name>", "patient field
// <name>" and "panel <part>"; fields of nested records are named "whyDue.narrative".
using Fingerprint = std::map<std::string, std::string>;

Fingerprint panelFingerprint(std::uint32_t seed);

// One "key<TAB>hash" line per entry, and back.
std::string fingerprintText(const Fingerprint& fingerprint);
Fingerprint parseFingerprint(const std::string& text);

// What differs, one line per kind of change, with at most a few ids each.
std::string describeChanges(const Fingerprint& expected, const Fingerprint& actual);

}  // namespace tavrin
