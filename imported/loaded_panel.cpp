/*
 * Loads an imported panel once and derives what the queries look things up in. loadPanel opens the
 * store, computes the worklist, then builds the look-ups by id, the rows grouped by patient, the
 * two name orders and the search texts; when the store cannot be opened it returns the error and
 * no panel. The maps hold views of strings the panel itself owns, so those strings must be in
 * their final place before the maps are filled. A measure's populations are left until they are
 * asked for.
 */
#include "tavrin/imported/loaded_panel.h"

#include <algorithm>
#include <numeric>

#include "tavrin/imported/row_text.h"
#include "tavrin/measures/worklist.h"
#include "tavrin/queue/roster.h"
#include "tavrin/queue/sort_text.h"

namespace tavrin::imported {

const measures::GapRow* LoadedPanel::row(std::string_view id) const {
  const auto at = rowAt.find(id);
  return at == rowAt.end() ? nullptr : &rows[at->second];
}

std::optional<std::uint32_t> LoadedPanel::patient(std::string_view id) const {
  const auto at = patientAt.find(id);
  return at == patientAt.end() ? std::nullopt : std::optional(at->second);
}

std::shared_ptr<const PopulationMembers> LoadedPanel::populationMembers(measures::MeasureId measure,
                                                                        const measures::MeasurePeriod& period) const {
  return populations.members(measure, period, record(), imported.valueSets);
}

PanelLoad loadPanel(const std::string& storePath, std::string id, std::int32_t asOf, const std::string& valueSetsFile) {
  auto loaded = std::make_shared<LoadedPanel>();
  loaded->id = std::move(id);
  loaded->asOf = asOf;
  std::string error;
  std::optional<ImportedPanel> opened = openImportedPanel(storePath, valueSetsFile, error);
  if (!opened) return {nullptr, std::move(error)};
  // Moved in before anything points into it: patientAt below keeps views of the patient ids stored
  // here.
  loaded->imported = std::move(*opened);

  const record::RecordPanel& panel = loaded->imported.panel;
  loaded->rows = measures::worklistRows(panel, loaded->imported.valueSets, asOf);
  loaded->rowIds.reserve(loaded->rows.size());
  for (const measures::GapRow& row : loaded->rows)
    loaded->rowIds.push_back(gapRowId(panel.patients[row.patientIndex], row.measure));
  // The texts stay where they are from here on: the look-ups point at them.
  loaded->rowAt.reserve(loaded->rowIds.size());
  loaded->outreachRows.reserve(loaded->rowIds.size());
  for (std::uint32_t i = 0; i < loaded->rowIds.size(); ++i) {
    loaded->rowAt.emplace(loaded->rowIds[i], i);
    loaded->outreachRows.insert(loaded->rowIds[i]);
  }

  // Each patient's rows together, in the rows' order: a counting sort by patient.
  const std::size_t patients = panel.patients.size();
  loaded->patientAt.reserve(patients);
  // emplace keeps the first of two equal keys, so a repeated patient id finds the earlier patient.
  for (std::uint32_t i = 0; i < patients; ++i) loaded->patientAt.emplace(panel.patients[i].id, i);
  loaded->patientRowsFrom.assign(patients + 1, 0);
  // Counts go one place to the right, so that the running sum leaves each patient's start at the
  // patient's own index. With three patients and rows of patients 2, 0, 2 the counts are 0, 1, 0,
  // 2 and the sums 0, 1, 1, 3; patient 1 gets an empty range.
  for (const measures::GapRow& row : loaded->rows) ++loaded->patientRowsFrom[row.patientIndex + 1];
  std::partial_sum(loaded->patientRowsFrom.begin(), loaded->patientRowsFrom.end(), loaded->patientRowsFrom.begin());
  loaded->patientRows.resize(loaded->rows.size());
  std::vector<std::uint32_t> next(loaded->patientRowsFrom.begin(), loaded->patientRowsFrom.end() - 1);
  // Taking the rows in priority order keeps that order within each patient. The example above
  // gives 1, 0, 2: row 1 for patient 0, rows 0 and 2 for patient 2.
  for (std::uint32_t i = 0; i < loaded->rows.size(); ++i) loaded->patientRows[next[loaded->rows[i].patientIndex]++] = i;

  std::vector<std::string> names;
  names.reserve(panel.patients.size());
  for (const record::PatientRecord& p : panel.patients) names.push_back(displayName(p));
  loaded->nameOrder.resize(panel.patients.size());
  std::iota(loaded->nameOrder.begin(), loaded->nameOrder.end(), 0u);
  std::stable_sort(loaded->nameOrder.begin(), loaded->nameOrder.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return nameLess(names[a], names[b]); });
  // The queue sorts names as sortTextLess orders them: folded, then by bytes.
  std::vector<std::string> folded;
  folded.reserve(names.size());
  for (const std::string& name : names) folded.push_back(sortFolded(name));
  std::vector<std::uint32_t> byName(names.size());
  std::iota(byName.begin(), byName.end(), 0u);
  // The index decides between equal names, so no two patients tie and the ranks do not depend on
  // how std::sort treats ties.
  std::sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (folded[a] != folded[b]) return folded[a] < folded[b];
    if (names[a] != names[b]) return names[a] < names[b];
    return a < b;
  });
  loaded->nameRank.resize(names.size());
  // Inverts the order: byName 2, 0, 1 gives nameRank 1, 2, 0.
  for (std::uint32_t rank = 0; rank < byName.size(); ++rank) loaded->nameRank[byName[rank]] = rank;
  loaded->search.emplace(panel);
  return {std::move(loaded), {}};
}

}  // namespace tavrin::imported
