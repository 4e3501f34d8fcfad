#include "fhir_care.h"

#include <cstddef>
#include <string>

#include "tavrin/base/calendar_day.h"
#include "tavrin/queue/panel_date.h"

namespace tavrin::synthetic_fhir {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Each part of the history draws from a stream of its own, so that a change
// to one leaves the others' choices alone. The values stay clear of the
// routine history's visit numbers.
enum class Salt : std::uint32_t {
  visits = 0x51000,
  exclusion,
  exclusionDetail,
  frailty,
  breastTests,
  colorectalTests,
  cervicalTests,
  cotest,
};

class Draw {
 public:
  Draw(std::uint32_t key, Salt salt) : h_(mix(key, static_cast<std::uint32_t>(salt))) {}
  std::uint32_t next() { return mix(h_, n_++); }
  bool chance(unsigned percent) { return next() % 100 < percent; }
  sys_days dayIn(sys_days first, sys_days last) {
    const auto span = static_cast<std::uint32_t>((last - first).count() + 1);
    return first + days{static_cast<int>(next() % span)};
  }
  template <class T, std::size_t N>
  const T& pick(const T (&table)[N]) {
    return table[next() % N];
  }

 private:
  std::uint32_t h_;
  std::uint32_t n_ = 0;
};

constexpr sys_days on(int y, unsigned m, unsigned d) {
  return sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
}

// The panel's own day: the history ends the day before it.
constexpr sys_days lastDay = sys_days{syntheticPanelDate} - days{1};

// Visits that both the adult outpatient list and the cervical measure's own
// count (Office Visit, Home Healthcare Services, Telephone Visits), with the
// setting's v3 ActCode and a weight out of 100.
struct VisitKind {
  CodeText code;
  const char* actClass;
  unsigned weight;
};
constexpr VisitKind visitKinds[] = {
    {{snomed, "185463005", "Visit out of hours (procedure)"}, "AMB", 35},
    {{snomed, "185464004", "Out of hours visit - not night visit (procedure)"}, "AMB", 25},
    {{snomed, "439708006", "Home visit (procedure)"}, "HH", 10},
    {{snomed, "185317003", "Telephone encounter (procedure)"}, "VR", 15},
    {{snomed, "386473003", "Telephone follow-up (procedure)"}, "VR", 15},
};

// The chance of a visit in each year the history covers: most patients are
// seen in the past year and again in the panel's.
struct VisitYear {
  sys_days first, last;
  unsigned percent;
};
constexpr VisitYear visitYears[] = {
    {on(2025, 1, 6), on(2025, 12, 19), 88},
    {on(2026, 1, 5), lastDay, 80},
};

constexpr CodeText mammograms[] = {
    {loinc, "24606-6", "MG Breast Screening"},
    {loinc, "26175-0", "MG Breast - bilateral Screening"},
    {loinc, "39153-2", "FFD mammogram Breast Screening"},
};
constexpr CodeText fobtTests[] = {
    {loinc, "2335-8", "Hemoglobin.gastrointestinal [Presence] in Stool"},
    {loinc, "29771-3", "Hemoglobin.gastrointestinal.lower [Presence] in Stool by Immunoassay"},
    {loinc, "80372-6", "Hemoglobin.gastrointestinal [Presence] in Stool by Rapid immunoassay"},
};
constexpr CodeText colonoscopies[] = {
    {snomed, "367535003", "Fiberoptic colonoscopy (procedure)"},
    {snomed, "444783004", "Screening colonoscopy (procedure)"},
};
constexpr CodeText papTests[] = {
    {loinc, "10524-7", "Microscopic observation [Identifier] in Cervix by Cyto stain"},
    {loinc, "47527-7", "Cytology report of Cervical or vaginal smear or scraping Cyto stain.thin prep"},
};
constexpr CodeText hpvTests[] = {
    {loinc, "30167-1",
     "Human papilloma virus 16+18+31+33+35+39+45+51+52+56+58+59+68 DNA [Presence] in Cervix by Probe with signal "
     "amplification"},
    {loinc, "59420-0",
     "Human papilloma virus 16+18+31+33+35+39+45+51+52+56+58+59+66+68 DNA [Presence] in Cervix by Probe with signal "
     "amplification"},
    {loinc, "21440-3", "Human papilloma virus 16+18+31+33+35+45+51+52+56 DNA [Presence] in Cervix by Probe"},
};
constexpr CodeText negative{snomed, "260385009", "Negative (qualifier value)"};
constexpr const char* papResult = R"("valueString":"Negative for intraepithelial lesion or malignancy")";

constexpr CodeText hospiceEncounters[] = {
    {snomed, "385765002", "Hospice care management (procedure)"},
    {snomed, "305336008", "Admission to hospice (procedure)"},
};
constexpr CodeText hospiceCare{snomed, "385763009", "Hospice care (regime/therapy)"};
constexpr CodeText palliativeConsult{snomed, "713281006", "Consultation for palliative care (procedure)"};
struct Diagnosis {
  CodeText code;
  const char* category;  // condition-category
};
constexpr Diagnosis palliativeDiagnoses[] = {
    {{icd10cm, "Z51.5", "Encounter for palliative care"}, "encounter-diagnosis"},
    {{snomed, "441874000", "Seen by palliative care service (finding)"}, "problem-list-item"},
};
constexpr CodeText bilateralMastectomies[] = {
    {snomed, "22418005", "Simple mastectomy of bilateral breasts (procedure)"},
    {snomed, "17086001", "Modified radical mastectomy, bilateral (procedure)"},
    {snomed, "726636007", "Prophylactic bilateral mastectomy (procedure)"},
};
constexpr CodeText hysterectomies[] = {
    {snomed, "116140006", "Total hysterectomy (procedure)"},
    {snomed, "236888001", "Laparoscopic total hysterectomy (procedure)"},
    {snomed, "116144002", "Total abdominal hysterectomy with bilateral salpingo-oophorectomy (procedure)"},
};
constexpr CodeText frailtyDiagnoses[] = {
    {snomed, "129588001", "Adult failure to thrive syndrome (disorder)"},
    {icd10cm, "Z91.81", "History of falling"},
    {icd10cm, "M62.84", "Sarcopenia"},
    {icd10cm, "Z74.09", "Other reduced mobility"},
};
constexpr CodeText advancedIllnesses[] = {
    {snomed, "84114007", "Heart failure (disorder)"},
    {snomed, "46177005", "End-stage renal disease (disorder)"},
};
constexpr CodeText alzheimers{snomed, "26929004", "Alzheimer's disease (disorder)"};
constexpr CodeText dementia{snomed, "52448006", "Dementia (disorder)"};

// Dementia medications at their usual adult dose: one unit, so many times a day.
struct DementiaDrug {
  CodeText code;
  int timesPerDay;
  const char* form;
  const char* formCode;  // v3 orderableDrugForm
};
constexpr DementiaDrug dementiaDrugs[] = {
    {{rxnorm, "997223", "donepezil hydrochloride 10 MG Oral Tablet"}, 1, "tablet", "TAB"},
    {{rxnorm, "996561", "memantine hydrochloride 10 MG Oral Tablet"}, 2, "tablet", "TAB"},
    {{rxnorm, "312836", "rivastigmine 6 MG Oral Capsule"}, 2, "capsule", "CAP"},
    {{rxnorm, "310437", "galantamine 8 MG Oral Tablet"}, 2, "tablet", "TAB"},
};
// A year's supply either way: days per fill and refills.
struct Supply {
  int days;
  int repeats;
};
constexpr Supply supplies[] = {{90, 3}, {30, 11}};

// The one reason to leave a patient out that some patients get, drawn per
// mille among those of the sex and ages (at the end of 2026) it fits.
enum class Exclusion { none, hospice, palliative, mastectomy, hysterectomy };
struct ExclusionShare {
  Exclusion kind;
  unsigned perMille;
  bool womenOnly;
  int minAge, maxAge;
};
constexpr ExclusionShare exclusionShares[] = {
    {Exclusion::hospice, 15, false, 40, 120},
    {Exclusion::palliative, 15, false, 40, 120},
    {Exclusion::mastectomy, 40, true, 45, 74},
    {Exclusion::hysterectomy, 60, true, 32, 64},
};
constexpr unsigned frailtyPercent = 15;  // of patients 66 or older at the end of 2025

int ageAtEndOf(const CarePatient& p, int year) { return year - static_cast<int>(p.birth.year()); }

int ageOn(const CarePatient& p, sys_days day) {
  const std::chrono::year_month_day d{day};
  int age = static_cast<int>(d.year()) - static_cast<int>(p.birth.year());
  if (d.month() < p.birth.month() || (d.month() == p.birth.month() && d.day() < p.birth.day())) --age;
  return age;
}

// A clock time of 08:00–15:15 and an offset from −07:00 to +05:30: with
// half an hour added, the instant still falls on the UTC day written.
int clockMinutes(std::uint32_t h) { return 8 * 60 + 15 * static_cast<int>(h % 30); }
int clockOffset(std::uint32_t h) {
  constexpr int offsets[] = {-420, -360, -300, -240, 60, 330};
  return offsets[h % std::size(offsets)];
}

// Most dates are a plain day; a few carry a time with the clinic's offset,
// and where `monthOnly` allows, a few only the month, as some systems send
// results.
std::string writtenDate(sys_days day, std::uint32_t h, bool monthOnly) {
  const unsigned style = h % 100;
  if (monthOnly && style < 8) return monthOf(day);
  if (style >= 88) return dateTimeOf(day, clockMinutes(h >> 8), clockOffset(h >> 16));
  return dateOf(day);
}

void encounterOn(ResourceWriter& w, const CodeText& type, const char* actClass, sys_days first, sys_days last,
                 std::uint32_t h) {
  if (h % 100 < 12) {
    const int minutes = clockMinutes(h >> 8), offset = clockOffset(h >> 16);
    w.encounter(type, actClass, dateTimeOf(first, minutes, offset), dateTimeOf(last, minutes + 30, offset));
  } else {
    w.encounter(type, actClass, dateOf(first), dateOf(last));
  }
}

const VisitKind& visitKind(std::uint32_t h) {
  unsigned roll = h % 100;
  for (const VisitKind& kind : visitKinds) {
    if (roll < kind.weight) return kind;
    roll -= kind.weight;
  }
  return visitKinds[0];
}

void writeVisits(ResourceWriter& w, const CarePatient& p) {
  Draw d(p.key, Salt::visits);
  for (const VisitYear& year : visitYears) {
    if (!d.chance(year.percent)) continue;
    const VisitKind& kind = visitKind(d.next());
    const sys_days day = d.dayIn(year.first, year.last);
    encounterOn(w, kind.code, kind.actClass, day, day, d.next());
  }
}

Exclusion chooseExclusion(const CarePatient& p) {
  Draw d(p.key, Salt::exclusion);
  unsigned roll = d.next() % 1000;
  const int age = ageAtEndOf(p, 2026);
  for (const ExclusionShare& share : exclusionShares) {
    if (roll < share.perMille) {
      const bool fits = (!share.womenOnly || p.sex == 'F') && age >= share.minAge && age <= share.maxAge;
      return fits ? share.kind : Exclusion::none;
    }
    roll -= share.perMille;
  }
  return Exclusion::none;
}

// Screening done outside the panel's rows: a patient with a row keeps that
// row's test as the last of its kind.
void writeBreastTests(ResourceWriter& w, const CarePatient& p, Exclusion exclusion) {
  const int age = ageAtEndOf(p, 2026);
  if (p.sex != 'F' || age < 42 || age > 74 || p.breastRow || exclusion == Exclusion::mastectomy) return;
  Draw d(p.key, Salt::breastTests);
  if (!d.chance(50)) return;
  const sys_days day = d.dayIn(on(2024, 10, 1), lastDay);
  w.observation(d.pick(mammograms), "imaging", writtenDate(day, d.next(), true), "");
}

// Half the colorectal screening outside the rows is a yearly stool test, half
// a colonoscopy within the last ten years.
void writeColorectalTests(ResourceWriter& w, const CarePatient& p) {
  const int age = ageAtEndOf(p, 2026);
  if (age < 46 || age > 75 || p.colorectalRow) return;
  Draw d(p.key, Salt::colorectalTests);
  if (!d.chance(50)) return;
  if (d.chance(50)) {
    const sys_days day = d.dayIn(on(2025, 1, 6), lastDay);
    w.observation(d.pick(fobtTests), "laboratory", writtenDate(day, d.next(), true),
                  "\"valueCodeableConcept\":" + conceptJson(negative));
  } else {
    const sys_days day = d.dayIn(on(2017, 3, 6), lastDay);
    w.procedure(d.pick(colonoscopies), writtenDate(day, d.next(), false));
  }
}

void writeHpvTest(ResourceWriter& w, Draw& d, const std::string& date) {
  w.observation(d.pick(hpvTests), "laboratory", date, "\"valueCodeableConcept\":" + conceptJson(negative));
}

// Cytology alone, cytology with an HPV test, or from 30 an HPV test alone;
// and for some with a cervical row aged 30 or more at its test, an HPV test
// done with it.
void writeCervicalTests(ResourceWriter& w, const CarePatient& p, Exclusion exclusion) {
  if (p.sex != 'F') return;
  if (p.cervicalRow) {
    Draw d(p.key, Salt::cotest);
    if (p.cervicalTestDay && ageOn(p, *p.cervicalTestDay) >= 30 && d.chance(35))
      writeHpvTest(w, d, dateOf(*p.cervicalTestDay));
    return;
  }
  const int age = ageAtEndOf(p, 2026);
  if (age < 24 || age > 64 || exclusion == Exclusion::hysterectomy) return;
  Draw d(p.key, Salt::cervicalTests);
  if (!d.chance(50)) return;
  const sys_days day = d.dayIn(on(2022, 1, 10), lastDay);
  const unsigned kind = ageOn(p, day) >= 30 ? d.next() % 3 : 0;
  if (kind < 2) w.observation(d.pick(papTests), "laboratory", writtenDate(day, d.next(), true), papResult);
  if (kind > 0) writeHpvTest(w, d, writtenDate(day, d.next(), true));
}

void writeExclusion(ResourceWriter& w, const CarePatient& p, Exclusion exclusion) {
  Draw d(p.key, Salt::exclusionDetail);
  switch (exclusion) {
    case Exclusion::none: return;
    case Exclusion::hospice:
      if (d.chance(50)) {
        // A stay in hospice care at home from late 2025 into the panel's year.
        const sys_days start = d.dayIn(on(2025, 10, 1), on(2025, 12, 15));
        const sys_days end = start + days{60 + static_cast<int>(d.next() % 61)};
        encounterOn(w, d.pick(hospiceEncounters), "HH", start, end, d.next());
      } else {
        w.serviceRequest(hospiceCare, dateOf(d.dayIn(on(2025, 2, 3), lastDay)));
      }
      return;
    case Exclusion::palliative:
      if (d.chance(65)) {
        const Diagnosis& diagnosis = d.pick(palliativeDiagnoses);
        w.condition(diagnosis.code, diagnosis.category, dateOf(d.dayIn(on(2025, 2, 3), on(2025, 11, 28))));
      } else {
        const sys_days day = d.dayIn(on(2026, 1, 5), lastDay);
        encounterOn(w, palliativeConsult, "AMB", day, day, d.next());
      }
      return;
    // After every test the panel's rows hold (none later than July 2024).
    case Exclusion::mastectomy:
      w.procedure(d.pick(bilateralMastectomies),
                  writtenDate(d.dayIn(on(2024, 8, 5), on(2025, 6, 27)), d.next(), false));
      return;
    case Exclusion::hysterectomy:
      w.procedure(d.pick(hysterectomies), writtenDate(d.dayIn(on(2024, 8, 5), on(2025, 6, 27)), d.next(), false));
      return;
  }
}

void writeDementiaMedication(ResourceWriter& w, Draw& d, sys_days authoredOn) {
  const DementiaDrug& drug = d.pick(dementiaDrugs);
  const Supply& supply = d.pick(supplies);
  MedicationOrder order{.drug = drug.code,
                        .authoredOn = dateOf(authoredOn),
                        .timesPerDay = drug.timesPerDay,
                        .doseForm = drug.form,
                        .doseFormCode = drug.formCode,
                        .supplyDays = supply.days,
                        .repeats = supply.repeats};
  // Some systems name the drug through a Medication resource of its own.
  if (d.chance(50)) order.medicationId = w.medication(drug.code);
  w.medicationRequest(order);
}

// Frailty, with a recent advanced illness, with Alzheimer's disease and its
// treatment, or with a dementia of long standing whose treatment alone is
// recent.
void writeFrailty(ResourceWriter& w, const CarePatient& p) {
  if (ageAtEndOf(p, 2025) < 66) return;
  Draw d(p.key, Salt::frailty);
  if (!d.chance(frailtyPercent)) return;
  w.condition(d.pick(frailtyDiagnoses), "problem-list-item", dateOf(d.dayIn(on(2024, 3, 4), on(2025, 6, 27))));
  switch (d.next() % 3) {
    case 0:
      w.condition(d.pick(advancedIllnesses), "problem-list-item", dateOf(d.dayIn(on(2025, 1, 13), on(2025, 11, 28))));
      break;
    case 1: {
      // Treatment starts within three months of the diagnosis.
      const sys_days onset = d.dayIn(on(2025, 1, 13), on(2025, 6, 27));
      w.condition(alzheimers, "problem-list-item", dateOf(onset));
      writeDementiaMedication(w, d, onset + days{static_cast<int>(d.next() % 91)});
      break;
    }
    default:
      w.condition(dementia, "problem-list-item", dateOf(d.dayIn(on(2019, 1, 7), on(2022, 12, 16))));
      writeDementiaMedication(w, d, d.dayIn(on(2025, 1, 13), on(2025, 10, 31)));
      break;
  }
}

}  // namespace

void writeCareHistory(ResourceWriter& w, const CarePatient& p) {
  writeVisits(w, p);
  const Exclusion exclusion = chooseExclusion(p);
  writeBreastTests(w, p, exclusion);
  writeColorectalTests(w, p);
  writeCervicalTests(w, p, exclusion);
  writeExclusion(w, p, exclusion);
  writeFrailty(w, p);
}

}  // namespace tavrin::synthetic_fhir
