/*
 * Turns the machine's local time into a day number, adjusting tm's years since 1900 and zero-based
 * months.
 */
#include "local_day.h"

#include <ctime>

#include "tavrin/record/fhir_date.h"

namespace tavrin {

std::int32_t today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return record::dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace tavrin
