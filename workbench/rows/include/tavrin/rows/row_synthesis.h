#pragma once
#include <cstdint>
#include <vector>

#include "tavrin/base/inline_list.h"
#include "tavrin/base/text_arena.h"
#include "tavrin/patients/patient.h"
#include "tavrin/patients/random_stream.h"
#include "tavrin/rows/queue_row.h"

namespace tavrin {

// The sites that patient index i is tracked for, in the order chosen.
InlineList<const ScreeningSite*, siteCount> selectSites(int index, int count, std::uint32_t seed);

ScreeningStatus assignStatus(std::uint32_t seed, int index, int position, char sex);

constexpr bool isSexExcluded(const ScreeningSite& site, char sex) {
  return (site.sexApplicable == "F" && sex == 'M') || (site.sexApplicable == "M" && sex == 'F');
}

DateText lastEvidenceDate(RandomStream& rowStream, ScreeningStatus status);
DateText dueByDate(RandomStream& rowStream, ScreeningStatus status);
int scorePriority(RandomStream& rowStream, ScreeningStatus status);

// Builds one row; composed texts go into the arena, which must outlive the row.
QueueRow synthesizeRow(int index, int position, const ScreeningSite& site, std::uint32_t seed, TextArena& arena);
// The same for a patient already synthesised for this index and seed; its chart
// may be left empty unless drawsReadChart(site).
QueueRow synthesizeRow(const Patient& patient, int index, int position, const ScreeningSite& site, std::uint32_t seed,
                       TextArena& arena);

// Appends the patient's 4 + (index mod 3) rows to `out`, in site order.
void patientRows(int index, std::uint32_t seed, TextArena& arena, std::vector<QueueRow>& out);

}  // namespace tavrin
