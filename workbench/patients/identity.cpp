/*
 * Turns a patient index into fixed texts: an id, a record number and a "Family, Given" name, none
 * of which depends on a seed. The first lookup builds a table of 1000 rows from the name arrays,
 * and later lookups return views into it without formatting or allocating. The views stay valid
 * because the table is a static constant that lives until the program ends. A date formatter
 * stands beside them and shares nothing with the table.
 */
#include "tavrin/patients/identity.h"

#include <cassert>

namespace tavrin {

const std::array<std::string_view, 50> givenNames{
    "Ana",    "David",  "Ijeoma", "James",   "Maria",  "Wei",    "Sarah",  "Omar",  "Priya", "Lucas",
    "Emma",   "Noah",   "Ava",    "Mia",     "Ethan",  "Sofia",  "Daniel", "Grace", "Henry", "Chloe",
    "Liam",   "Zoe",    "Mason",  "Lily",    "Logan",  "Hannah", "Caleb",  "Nina",  "Ryan",  "Elena",
    "Alex",   "Jordan", "Taylor", "Casey",   "Riley",  "Quinn",  "Morgan", "Jamie", "Avery", "Reese",
    "Skyler", "Drew",   "Blake",  "Cameron", "Parker", "Sydney", "River",  "Rowan", "Sage",  "Phoenix"};

const std::array<std::string_view, 51> familyNames{
    "Rivera",  "Chen",   "Okonkwo",   "Holt",   "Santos",    "Patel",    "Nguyen", "Hassan",  "Kapoor",
    "Bennett", "Garcia", "Kim",       "Okafor", "Lindstrom", "Martinez", "Foster", "Hayes",   "Ingram",
    "Jensen",  "Kaur",   "Lopez",     "Morris", "Nakamura",  "Ortiz",    "Price",  "Quinn",   "Reed",
    "Singh",   "Torres", "Underwood", "Vargas", "Walker",    "Young",    "Zhang",  "Adams",   "Brooks",
    "Clark",   "Diaz",   "Evans",     "Flores", "Green",     "Harris",   "Irwin",  "Johnson", "Kelly",
    "Long",    "Murphy", "Nelson",    "Owens",  "Powell",    "Russell"};

const std::array<std::string_view, 7> clinicianNames{"Dr. Tessa Marlow",    "Dr. Idris Fenwick", "Dr. Colm Ardell",
                                                     "Dr. Hana Brightwell", "Dr. Matteo Quill",  "Dr. Yuna Sorrel",
                                                     "Dr. Grant Whitby"};

const std::array<std::string_view, 5> departmentNames{"Primary Care", "Family Medicine", "Internal Medicine",
                                                      "Community Clinic", "Population Health"};

// Tens and units become separate characters, so month 3 gives "03". This works for a month and day
// from 0 to 99; the year is written without padding.
std::string isoDate(int year, int month, int day) {
  std::string out = std::to_string(year);
  out += '-';
  out += static_cast<char>('0' + month / 10);
  out += static_cast<char>('0' + month % 10);
  out += '-';
  out += static_cast<char>('0' + day / 10);
  out += static_cast<char>('0' + day % 10);
  return out;
}

namespace {

// The longest pairing is nine letters, a comma and space, and seven letters, 18 characters in all.
// A longer name added to the arrays must still fit in 24.
constexpr std::size_t nameCapacity = 24;

struct IdentityTables {
  std::array<std::array<char, 6>, panelSize> ids{};
  std::array<std::array<char, 6>, panelSize> mrns{};
  std::array<std::array<char, nameCapacity>, panelSize> names{};
  std::array<unsigned char, panelSize> nameLengths{};
};

// Fills from the right and pads with zeros, so 42 at width 4 reads "0042". Digits beyond the width
// are dropped, and no terminator is written.
constexpr void writeDigits(char* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

constexpr IdentityTables makeTables(const std::array<std::string_view, 50>& given,
                                    const std::array<std::string_view, 51>& family) {
  IdentityTables t;
  for (int i = 0; i < panelSize; ++i) {
    t.ids[i][0] = 'p';
    t.ids[i][1] = '-';
    writeDigits(&t.ids[i][2], i + 1, 4);
    writeDigits(t.mrns[i].data(), 300000 + i + 1, 6);
    std::size_t n = 0;
    // The step 7 shares no factor with 51, so all family names come up before one repeats: index 2
    // gives entry 14, "Martinez". synthesizePatientWithoutChart uses the same two formulas, and
    // both must change together.
    for (char c : family[(i * 7) % 51]) t.names[i][n++] = c;
    t.names[i][n++] = ',';
    t.names[i][n++] = ' ';
    for (char c : given[i % 50]) t.names[i][n++] = c;
    t.nameLengths[i] = static_cast<unsigned char>(n);
  }
  return t;
}

const IdentityTables& tables() {
  static const IdentityTables t = makeTables(givenNames, familyNames);
  return t;
}

}  // namespace

std::string_view patientIdFor(int index) {
  assert(index >= 0 && index < panelSize);
  return {tables().ids[index].data(), 6};
}

std::string_view patientMrnFor(int index) {
  assert(index >= 0 && index < panelSize);
  return {tables().mrns[index].data(), 6};
}

std::string_view patientNameFor(int index) {
  assert(index >= 0 && index < panelSize);
  const IdentityTables& t = tables();
  return {t.names[index].data(), t.nameLengths[index]};
}

}  // namespace tavrin
