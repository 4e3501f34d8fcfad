/*
 * Maps measures to names and back, and builds calendar-year periods.
 */
#include "tavrin/measures/measure_result.h"

#include "tavrin/record/fhir_date.h"

namespace tavrin::measures {

std::string_view measureName(MeasureId id) {
  switch (id) {
    case MeasureId::breast: return "breast";
    case MeasureId::colorectal: return "colorectal";
    case MeasureId::cervical: return "cervical";
    case MeasureId::lung: return "lung";
  }
  return {};
}

std::optional<MeasureId> measureFromName(std::string_view name) {
  // Compares against measureName, so each spelling is kept once; a new measure must also join
  // allMeasures to be found here.
  for (MeasureId id : allMeasures)
    if (measureName(id) == name) return id;
  return std::nullopt;
}

MeasurePeriod MeasurePeriod::calendarYear(int year) {
  return {record::dayNumber(year, 1, 1), record::dayNumber(year, 12, 31)};
}

}  // namespace tavrin::measures
