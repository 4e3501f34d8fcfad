#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

inline constexpr int panelSize = 1000;

extern const std::array<std::string_view, 50> givenNames;
extern const std::array<std::string_view, 51> familyNames;
extern const std::array<std::string_view, 7> clinicianNames;
extern const std::array<std::string_view, 5> departmentNames;

// year-month-day with month and day zero-padded to two digits.
std::string isoDate(int year, int month, int day);

// Seed-independent identity texts of a patient index (0 … 999). The views
// point into constant tables, so every row of every panel shares them.
std::string_view patientIdFor(int index);    // "p-0001" … "p-1000"
std::string_view patientMrnFor(int index);   // "300001" … "301000"
std::string_view patientNameFor(int index);  // "Rivera, Ana"

}  // namespace tavrin
