#pragma once
// A measure over a whole imported panel: each patient's populations as
// reported, their sums and the performance rate, and the files that carry
// them: the per-patient CSV and the FHIR MeasureReport bundle.
#include <optional>
#include <string>
#include <vector>

#include "tavrin/measures/measure_result.h"
#include "tavrin/measures/value_sets.h"
#include "tavrin/record/patient_record.h"

namespace tavrin::imported {

// The canonical URL and version a measure reports under, and its title.
struct MeasureCanonical {
  const char* url;
  const char* version;
  const char* title;
};
MeasureCanonical canonicalOf(measures::MeasureId id);

// A patient's populations as reported: each only within the one before it,
// and the numerator only for a denominator patient who is not excluded.
struct Populations {
  bool initialPopulation = false, denominator = false, exclusion = false, numerator = false;
};
Populations reported(const measures::MeasureResult& result);

struct PopulationCounts {
  long long initialPopulation = 0, denominator = 0, exclusion = 0, numerator = 0;
  void add(const Populations& p);
  // Numerator over the denominator less its exclusions; none when that is empty.
  std::optional<double> rate() const;
};

struct MeasureRun {
  measures::MeasureId measure = measures::MeasureId::breast;
  measures::MeasurePeriod period;
  std::vector<measures::MeasureResult> results;  // one per patient, in the panel's order
  PopulationCounts counts;
};

// Every patient of the panel, with every fact of the record.
MeasureRun runMeasure(measures::MeasureId id, const record::RecordPanel& panel,
                      const measures::ValueSetIndex& valueSets, measures::MeasurePeriod period);

// id, the four populations and the reason, one record per patient (CRLF).
std::string measureCsv(const MeasureRun& run, const record::RecordPanel& panel);
// A collection Bundle of one individual MeasureReport per patient and the
// summary report, on one line, ending in a line feed.
std::string measureReportBundle(const MeasureRun& run, const record::RecordPanel& panel);

}  // namespace tavrin::imported
