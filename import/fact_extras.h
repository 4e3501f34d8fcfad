#pragma once
// How a panel store keeps what a fact says beyond its dates: an age given
// for a date, and a MedicationRequest's supply and dosing. Each is one text
// column of fields separated by ';', numbers in their shortest exact form,
// dates as written; an empty text stores nothing.
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/record/patient_record.h"

namespace tavrin::importer {

std::string ageSpanText(const record::AgeSpan& age);
// Nothing when the text is not one ageSpanText writes.
std::optional<record::AgeSpan> readAgeSpanText(std::string_view text);

std::string supplyText(const record::MedicationSupply& supply);
std::optional<record::MedicationSupply> readSupplyText(std::string_view text);

}  // namespace tavrin::importer
