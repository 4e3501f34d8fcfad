/*
 * Generates queue rows repeatably from a patient index, a seed, a position and a site. patientRows
 * chooses the sites, makes the patient once and calls synthesizeRow for each site. assignStatus
 * uses a stream of its own, and the remaining values come from one row stream. Each draw moves
 * that stream, so adding, dropping or reordering one changes the values after it.
 */
#include "tavrin/rows/row_synthesis.h"

#include <algorithm>
#include <chrono>

#include "tavrin/rows/row_narratives.h"

namespace tavrin {
namespace {

constexpr int statusSalt = 99001;
constexpr int rowSalt = 50003;

}  // namespace

// Writes zero-padded year, month and day, so 2024, 3, 7 becomes 2024-03-07. The parts are not
// checked: the year has to fit in four digits, month and day in two, and none may be negative.
DateText makeDateText(int year, int month, int day) {
  DateText d;
  char* c = d.chars.data();
  for (int i = 3; i >= 0; --i, year /= 10) c[i] = static_cast<char>('0' + year % 10);
  c[4] = '-';
  c[5] = static_cast<char>('0' + month / 10);
  c[6] = static_cast<char>('0' + month % 10);
  c[7] = '-';
  c[8] = static_cast<char>('0' + day / 10);
  c[9] = static_cast<char>('0' + day % 10);
  return d;
}

// Walks the registry from a start set by index and seed, 17 slots at a time, skipping codes
// already chosen. The limit on attempts ends the walk even when too few codes turn up, and the
// list is then shorter than asked.
InlineList<const ScreeningSite*, siteCount> selectSites(int index, int count, std::uint32_t seed) {
  InlineList<const ScreeningSite*, siteCount> chosen;
  const int target = std::min(count, static_cast<int>(siteCount));
  for (std::uint64_t attempt = 0; chosen.size() < static_cast<std::size_t>(target) && attempt < 4 * siteCount;
       ++attempt) {
    // The sum passes 2^32 for large seeds; the remainder is taken of the exact 64-bit value.
    const std::uint64_t slot =
        (static_cast<std::uint64_t>(index) * 31 + attempt * 17 + static_cast<std::uint64_t>(seed) * 13) % siteCount;
    const ScreeningSite* site = &siteRegistry[slot];
    bool taken = false;
    for (const ScreeningSite* s : chosen) taken = taken || s->code == site->code;
    if (!taken) chosen.push_back(site);
  }
  return chosen;
}

// One draw is compared with cumulative limits: 0.70 gives unknown, and 0.90 passes them all and
// gives due. Below 0.04 a man gets na and a woman satisfied. The site plays no part; synthesizeRow
// applies the sex rule afterwards.
ScreeningStatus assignStatus(std::uint32_t seed, int index, int position, char sex) {
  RandomStream r = seededRandom(seed, static_cast<std::uint32_t>(index * 31 + position * 17 + statusSalt));
  const double x = r.next();
  if (sex == 'M' && x < 0.04) return ScreeningStatus::na;
  if (x < 0.18) return ScreeningStatus::satisfied;
  if (x < 0.38) return ScreeningStatus::due;
  if (x < 0.62) return ScreeningStatus::overdue;
  if (x < 0.78) return ScreeningStatus::unknown;
  if (x < 0.88) return ScreeningStatus::ordered;
  return ScreeningStatus::due;
}

DateText lastEvidenceDate(RandomStream& r, ScreeningStatus status) {
  if (status == ScreeningStatus::satisfied) {
    // The month is drawn in its own statement because C++ leaves the order of evaluating arguments
    // open. The result lies between 2024-02-04 and 2024-07-23.
    const int month = 2 + r.nextBelow(6);
    return makeDateText(2024, month, 4 + r.nextBelow(20));
  }
  if (r.next() > 0.5) return DateText{};
  const int month = 3 + r.nextBelow(8);
  return makeDateText(2023, month, 5 + r.nextBelow(20));
}

DateText dueByDate(RandomStream& r, ScreeningStatus status) {
  if (!isActionable(status)) return DateText{};
  // Overdue rows land 14 to 413 days before 2026-05-14 and the others 7 to 186 days after it, so
  // the earliest future date is 2026-05-21.
  const int offset = status == ScreeningStatus::overdue ? -14 - r.nextBelow(400) : 7 + r.nextBelow(180);
  using namespace std::chrono;
  const year_month_day date{sys_days{year{2026} / May / 14} + days{offset}};
  return makeDateText(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                      static_cast<int>(static_cast<unsigned>(date.day())));
}

// Adds 0 to 8 to the base, so due gives 70 to 78 and stays below overdue, while ordered (50 to 58)
// can pass unknown (55 to 63).
int scorePriority(RandomStream& r, ScreeningStatus status) {
  int base = 5;
  switch (status) {
    case ScreeningStatus::overdue: base = 90; break;
    case ScreeningStatus::due: base = 70; break;
    case ScreeningStatus::unknown: base = 55; break;
    case ScreeningStatus::ordered: base = 50; break;
    case ScreeningStatus::satisfied: base = 10; break;
    case ScreeningStatus::na: base = 5; break;
  }
  return base + r.nextBelow(9);
}

QueueRow synthesizeRow(const Patient& patient, int index, int position, const ScreeningSite& site, std::uint32_t seed,
                       TextArena& arena) {
  const auto firstLetter = static_cast<unsigned char>(site.code.empty() ? 0 : site.code.front());
  RandomStream r =
      seededRandom(seed, static_cast<std::uint32_t>(index * 401 + position * 13 + firstLetter * 997 + rowSalt));

  QueueRow row;
  // The row keeps this address and reads the site again when its texts are composed, so the site
  // must outlive the row.
  row.site = &site;
  row.arena = &arena;
  row.seed = seed;
  // The texts composed later synthesise the patient again from this copy, so the index has to fit
  // in 16 bits.
  row.patientIndex = static_cast<std::int16_t>(index);
  row.age = static_cast<std::uint8_t>(patient.age);
  row.sex = patient.sex;
  row.status = assignStatus(seed, index, position, patient.sex);
  // The override comes before the draws because several of them depend on the final status.
  if (isSexExcluded(site, patient.sex)) row.status = ScreeningStatus::na;
  row.id = arena.concat({patient.id, "-", site.code});

  // The draws below follow the row stream's fixed order. The texts made from
  // them are composed when first read (row_texts.cpp).
  const int encounterMonth = 1 + r.nextBelow(11);
  row.lastEncounter = makeDateText(2025, encounterMonth, 3 + r.nextBelow(25));
  row.lastEvidenceOn = lastEvidenceDate(r, row.status);
  row.draws.evidence = drawEvidence(site, r);
  row.draws.packYears = static_cast<std::uint8_t>(drawPackYears(site, patient, row.status, r));
  if (row.status == ScreeningStatus::na) row.naRegistryReason = naReasonText(site, patient.sex);
  row.dueBy = dueByDate(r, row.status);
  row.draws.skinEpisodes = static_cast<std::uint8_t>(drawSkinEpisodes(site, row.status, r));
  row.priorityScore = static_cast<std::uint8_t>(scorePriority(r, row.status));
  return row;
}

QueueRow synthesizeRow(int index, int position, const ScreeningSite& site, std::uint32_t seed, TextArena& arena) {
  return synthesizeRow(synthesizePatient(index, seed), index, position, site, seed, arena);
}

void patientRows(int index, std::uint32_t seed, TextArena& arena, std::vector<QueueRow>& out) {
  // The chart is synthesised only for a patient with a site whose draws read it.
  Patient patient = synthesizePatientWithoutChart(index, seed);
  const auto sites = selectSites(index, 4 + index % 3, seed);
  for (const ScreeningSite* site : sites)
    if (drawsReadChart(*site)) {
      patient.ehr = synthesizeChart(index, seed, patient.age, patient.sex);
      break;
    }
  // The place in the list feeds the row's seeds, so a different order of sites would give
  // different rows.
  for (std::size_t p = 0; p < sites.size(); ++p)
    out.push_back(synthesizeRow(patient, index, static_cast<int>(p), *sites[p], seed, arena));
}

}  // namespace tavrin
