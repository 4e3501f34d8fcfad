#pragma once
// The three screening measures (CMS125, CMS130 and CMS124 FHIR 0.4.000) as data over one engine:
// a measure's age and sex criteria, its qualifying encounters, its exclusions and its numerator
// tests with their look-back windows.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "measure_context.h"

namespace tavrin::measures {

// The date a test is placed by: the end of toInterval() of its timing ("ends during"), or its
// latest() ("latest() during").
enum class TestDate : std::uint8_t { intervalEnd, latest };

struct TestKind {
  std::string_view label;  // "Mammogram"
  std::string_view noun;   // "mammogram"
  std::string_view valueSet;
  record::ResourceType type;
  bool (*filter)(const Fact&);
  TestDate date;
  // The window's first day: `yearsBack` years before the period's start, or, with a month, that
  // month and day of the year `yearsBack` before the period's start year. It ends with the period.
  int yearsBack;
  int month = 0;
  int day = 0;
  bool needsValue = false;  // value is not null
  int minAgeAtTest = 0;     // AgeInYearsAt(date of the test) >= this
};

std::int32_t windowStart(const TestKind& kind, const MeasurePeriod& period);

// A test that passes its filters, dated on or before the cut-off.
struct TestHit {
  const Fact* fact = nullptr;
  const TestKind* kind = nullptr;
  DayPoint date;
  Truth oldEnough = Truth::yes;  // old enough at the test, where the kind asks
  Truth inPeriod = Truth::no;    // counts for the period: in the window, on or before the cut-off, old enough
};

struct MeasureSpec {
  MeasureId id;
  std::string_view testNoun;  // what the numerator asks for, e.g. "mammogram"
  int ageLow;
  int ageHigh;
  bool femaleOnly;
  Finding (*encounters)(const MeasureContext& ctx);
  std::span<const TestKind> tests;
  Finding (*exclusions)(const MeasureContext& ctx);
};

const MeasureSpec& breastSpec();
const MeasureSpec& colorectalSpec();
const MeasureSpec& cervicalSpec();

struct MeasureEvaluation {
  MeasureResult result;
  bool birthDateKnown = false;
  AgeRange age;  // at the end of the period
  Truth ageInRange = Truth::no;
  Truth sexInRange = Truth::yes;  // yes when the measure asks nothing of sex
  Finding encounter;
  Finding exclusion;
  std::vector<TestHit> tests;  // every test dated on or before the cut-off, in record order
};

MeasureEvaluation evaluateScreening(const MeasureSpec& spec, const MeasureContext& ctx);

// CMS125/CMS124 0.4.000 "Initial Population": Patient.sex = '248152002', QI-Core 6's sex being the
// US Core sex extension's valueCode (gender is not read). Uncertain without the extension: the
// measure leaves the patient out, for want of that fact.
Truth measureSexIsFemale(const record::PatientRecord& p);

}  // namespace tavrin::measures
