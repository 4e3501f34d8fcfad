#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tavrin/imported/imported_panel.h"
#include "tavrin/imported/population_members.h"
#include "tavrin/imported/row_choice.h"
#include "tavrin/measures/gap_row.h"

namespace tavrin::imported {

// An imported panel held for the bridge's queries: its patients with the
// facts the measures read, its worklist as of one day, and what the queries
// look rows and patients up by. Not changed once loaded, but for the measures'
// populations kept as they are asked for: a measure's run takes a while on a
// large panel, and the work queue filtered to a population is asked again on
// every keystroke of its search. They only ever hold what a run would give.
struct LoadedPanel {
  std::string id;
  std::int32_t asOf = 0;  // the worklist's day (a day number)
  ImportedPanel imported;
  std::vector<measures::GapRow> rows;                             // in priority order
  std::vector<std::string> rowIds;                                // each row's id, by its place in `rows`
  std::unordered_map<std::string_view, std::uint32_t> rowAt;      // a row id's place in `rows`
  std::unordered_set<std::string_view> outreachRows;              // every row id, for the panel's outreach log
  std::unordered_map<std::string_view, std::uint32_t> patientAt;  // a patient id's index in the record's patients
  std::vector<std::uint32_t> patientRowsFrom;  // where each patient's rows start in patientRows, and the end
  std::vector<std::uint32_t> patientRows;      // the rows' places in `rows` by patient, each's in priority order
  std::vector<std::uint32_t> nameOrder;        // the patients' indexes in the roster's name order
  std::vector<std::uint32_t> nameRank;         // each patient's place in the queue's sort by name
  std::optional<PatientSearchTexts> search;    // what a search text is looked for in
  mutable PopulationMemberCache populations;   // the measures' runs asked for lately

  const record::RecordPanel& record() const { return imported.panel; }
  const measures::GapRow* row(std::string_view id) const;
  // The id of one of `rows`.
  const std::string& rowId(const measures::GapRow& row) const {
    return rowIds[static_cast<std::size_t>(&row - rows.data())];
  }
  // The patient's index in the record's patients, nothing for an id of no patient.
  std::optional<std::uint32_t> patient(std::string_view id) const;
  // The places in `rows` of the patient's rows, in priority order.
  std::span<const std::uint32_t> rowsOf(std::uint32_t index) const {
    return std::span(patientRows).subspan(patientRowsFrom[index], patientRowsFrom[index + 1] - patientRowsFrom[index]);
  }
  // Who is in each population of the measure for the period, run once.
  std::shared_ptr<const PopulationMembers> populationMembers(measures::MeasureId measure,
                                                             const measures::MeasurePeriod& period) const;
};

struct PanelLoad {
  std::shared_ptr<const LoadedPanel> panel;
  std::string error;  // the store's problem, as openImportedPanel tells it
};

// Reads the panel store at `storePath` with the facts the measures read and
// computes its worklist as of `asOf`; `id` is what the panel is known by. A
// FHIR ValueSet file given takes the place of the project's own value sets
// where it has them (see openImportedPanel).
PanelLoad loadPanel(const std::string& storePath, std::string id, std::int32_t asOf,
                    const std::string& valueSetsFile = "");

}  // namespace tavrin::imported
