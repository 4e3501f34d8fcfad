/*
 * Turns short texts into the record types the measures read, so that a test states little more
 * than what it varies. Dates are parsed first and put into a TimeSpan, fact() joins such a span
 * with a code and a status, and the named builders call it with the resource type and code system
 * fixed. Further helpers return a changed copy of a fact, and person() makes the patient who holds
 * the facts. The code systems chosen by the builders have to agree with the table in
 * testValueSets(), or a fact will match no set.
 */
#pragma once
// Small records and value sets for the measures' tests: facts built in a line each, and a value
// set index with a few mnemonic codes per set the measures read.
#include <string>
#include <string_view>
#include <utility>

#include "tavrin/measures/value_sets.h"
#include "tavrin/record/patient_record.h"
#include "value_set_urls.h"

namespace tavrin::measures::fixture {

using record::Fact;
using record::FhirDate;
using record::PatientRecord;
using record::ResourceType;
using record::TimeSpan;

inline constexpr std::string_view snomed = "http://snomed.info/sct";
inline constexpr std::string_view loinc = "http://loinc.org";
inline constexpr std::string_view categorySystem = "http://terminology.hl7.org/CodeSystem/observation-category";

// The text must be a date that parseFhirDate accepts, because the result is dereferenced
// unchecked. Callers with an optional date test for an empty text first, as span() and person()
// do.
inline FhirDate date(std::string_view text) { return *record::parseFhirDate(text); }
// For full dates: it keeps the day number alone, so the precision of a text such as 2026-05 is
// lost.
inline std::int32_t day(std::string_view text) { return date(text).firstDay; }
// A dateTime: the same value at both ends.
inline TimeSpan at(std::string_view text) { return {date(text), date(text)}; }
// A Period; an empty text leaves that end out.
inline TimeSpan span(std::string_view start, std::string_view end) {
  // An end that is left out keeps its default value, which the interval logic reads as an open or
  // unknown end.
  TimeSpan s;
  if (!start.empty()) s.start = date(start);
  if (!end.empty()) s.end = date(end);
  return s;
}

// An Age (a Range of Ages when high is given), in years.
inline TimeSpan ageOf(std::int32_t low, std::int32_t high = -1) {
  TimeSpan s;
  // A negative high means that no high was given: ageOf(55) becomes 55 to 55, ageOf(50, 55)
  // becomes 50 to 55. The start and end dates stay unset, as the age needs a birth date to become
  // days.
  s.age = {low, high < 0 ? low : high, record::AgeUnit::year};
  return s;
}

// The base of the other builders. It fills one coding and leaves value, category, intent, supply
// and abatement at their defaults for the caller to add.
inline Fact fact(ResourceType type, std::string_view system, std::string_view code, TimeSpan when, std::string status) {
  Fact f;
  f.type = type;
  f.code = {{std::string(system), std::string(code), ""}};
  f.when = std::move(when);
  f.status = std::move(status);
  return f;
}
inline Fact encounter(std::string_view code, TimeSpan when, std::string status = "finished") {
  return fact(ResourceType::Encounter, snomed, code, std::move(when), std::move(status));
}
inline Fact procedure(std::string_view code, TimeSpan when, std::string status = "completed") {
  return fact(ResourceType::Procedure, snomed, code, std::move(when), std::move(status));
}
// For a condition the onset goes into when and the clinical status into status. The abatement is
// not a parameter; a test that needs an end sets it on the returned fact.
inline Fact condition(std::string_view code, TimeSpan onset, std::string clinicalStatus = "active") {
  return fact(ResourceType::Condition, snomed, code, std::move(onset), std::move(clinicalStatus));
}
// A resulted laboratory observation with a value.
inline Fact lab(std::string_view code, TimeSpan when, std::string status = "final") {
  Fact f = fact(ResourceType::Observation, loinc, code, std::move(when), std::move(status));
  // The flag marks the observation as resulted; the text below merely gives it something to hold.
  f.hasValue = true;
  f.valueText = "negative";
  return f;
}
// A final imaging study.
inline Fact imaging(std::string_view code, TimeSpan when, std::string status = "final") {
  Fact f = fact(ResourceType::Observation, loinc, code, std::move(when), std::move(status));
  // The category sets an imaging study apart from lab(), and no value is set here.
  f.category = {{std::string(categorySystem), "imaging", ""}};
  return f;
}
// Adds to the answers already there, so calls can be nested to give a fact more than one. The fact
// is passed by value and the caller's own stays as it was.
inline Fact withValueCode(Fact f, std::string_view system, std::string_view code) {
  f.valueCodes.push_back({std::string(system), std::string(code), ""});
  f.hasValue = true;
  return f;
}

// A patient whose sex is written as the US Core sex extension's SNOMED CT code ('U': none).
inline PatientRecord person(std::string_view birthDate, char sex = 'F') {
  PatientRecord p;
  p.id = "p1";
  if (!birthDate.empty()) p.birthDate = date(birthDate);
  p.sex = sex;
  // Keeps the extension in step with the sex field, so that a test does not describe two different
  // sexes by accident.
  p.sexExtension = sex == 'F' ? "248152002" : sex == 'M' ? "248153007" : "";
  return p;
}

// Each set the measures read, with mnemonic codes (SNOMED CT or LOINC by the kind of fact).
inline ValueSetIndex testValueSets() {
  struct Entry {
    std::string_view url;
    std::string_view system;
    std::string_view code;
  };
  // Each code occurs once, so a fact built with it belongs to one set and a test can trigger one
  // criterion at a time. The system has to be the one the matching builder writes: encounter(),
  // procedure() and condition() use SNOMED CT, lab() and imaging() LOINC. A set the measures come
  // to read needs a row here too, or tests cannot build a fact that falls in it.
  const Entry entries[] = {
      {vs::officeVisit, snomed, "office-visit"},
      {vs::annualWellnessVisit, snomed, "wellness-visit"},
      {vs::telephoneVisits, snomed, "telephone-visit"},
      {vs::encounterInpatient, snomed, "inpatient-stay"},
      {vs::hospiceEncounter, snomed, "hospice-encounter"},
      {vs::hospiceCareAmbulatory, snomed, "hospice-care"},
      {vs::hospiceDiagnosis, snomed, "hospice-diagnosis"},
      {vs::palliativeCareEncounter, snomed, "palliative-encounter"},
      {vs::palliativeCareIntervention, snomed, "palliative-intervention"},
      {vs::palliativeCareDiagnosis, snomed, "palliative-diagnosis"},
      {vs::advancedIllness, snomed, "advanced-illness"},
      {vs::dementiaMedications, snomed, "dementia-drug"},
      {vs::frailtyDevice, snomed, "walker"},
      {vs::frailtyDiagnosis, snomed, "frailty-diagnosis"},
      {vs::frailtyEncounter, snomed, "frailty-encounter"},
      {vs::frailtySymptom, snomed, "frailty-symptom"},
      {vs::bilateralMastectomy, snomed, "bilateral-mastectomy"},
      {vs::historyOfBilateralMastectomy, snomed, "history-bilateral-mastectomy"},
      {vs::mammography, loinc, "mammogram"},
      {vs::statusPostLeftMastectomy, snomed, "status-post-left-mastectomy"},
      {vs::statusPostRightMastectomy, snomed, "status-post-right-mastectomy"},
      {vs::unilateralMastectomyLeft, snomed, "left-mastectomy"},
      {vs::unilateralMastectomyRight, snomed, "right-mastectomy"},
      {vs::unilateralMastectomyUnspecified, snomed, "mastectomy-unspecified"},
      {vs::colonoscopy, snomed, "colonoscopy"},
      {vs::ctColonography, loinc, "ct-colonography"},
      {vs::fecalOccultBloodTest, loinc, "fobt"},
      {vs::sdnaFitTest, loinc, "sdna-fit"},
      {vs::flexibleSigmoidoscopy, snomed, "flexible-sigmoidoscopy"},
      {vs::malignantNeoplasmOfColon, snomed, "colon-cancer"},
      {vs::totalColectomy, snomed, "total-colectomy"},
      {vs::absenceOfCervix, snomed, "absent-cervix"},
      {vs::hpvTest, loinc, "hpv"},
      {vs::hysterectomyNoResidualCervix, snomed, "total-hysterectomy"},
      {vs::papTest, loinc, "pap"},
  };
  ValueSetIndex index;
  for (const Entry& e : entries)
    index.add({std::string(e.url), std::string(e.code), {{std::string(e.system), std::string(e.code), ""}}});
  return index;
}

}  // namespace tavrin::measures::fixture
