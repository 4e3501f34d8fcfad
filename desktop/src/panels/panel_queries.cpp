/*
 * Answers three requests about a loaded panel as JSON: a page of its gap rows, a page of its
 * patients, and one patient with their rows. Each checks its arguments first and returns a refusal
 * for a bad one. The two lists gather all matches before cutting the page, so total counts them
 * all while only the page is turned into JSON. Rows take their handling from the outreach steps
 * passed in; the roster needs none.
 */
#include "panels/panel_queries.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "panels/panel_row_choice.h"
#include "tavrin/imported/row_fields.h"
#include "tavrin/imported/row_text.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/record/fhir_date.h"
#include "tavrin/registry/limits.h"
#include "tavrin/worklist/step_choices.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;
using measures::GapRow;

Json ageJson(const record::PatientRecord& p, std::int32_t asOf) {
  const std::optional<int> age = imported::ageAt(p.birthDate, asOf);
  return age ? Json(*age) : Json(nullptr);
}

// A patient as the roster lists them.
Json patientJson(const record::PatientRecord& p, std::int32_t asOf) {
  return {{"patientId", p.id},       {"name", imported::displayName(p)}, {"mrn", p.mrn},
          {"age", ageJson(p, asOf)}, {"sex", std::string(1, p.sex)},     {"dept", p.organization},
          {"pcp", p.clinician}};
}

// One gap row as JSON, shared by the queue and the patient answer so that both show a row alike.
// The age comes from the patient record, reached through the row's index.
Json rowJson(const LoadedPanel& panel, const GapRow& row, const OutreachSteps& steps) {
  const record::PatientRecord& p = panel.record().patients[row.patientIndex];
  imported::RowFields f = imported::rowFields(panel.record(), row);
  const GapHandling handling = panelRowHandling(panel, row, steps);
  // The texts are moved out of f, so f must not be read for them afterwards; whether there is a
  // due day is asked of row instead. daysOverdue is sent as text so that a row without a due day
  // gives "" and not "0".
  return {{"id", std::move(f.id)},
          {"patientId", std::move(f.patientId)},
          {"patientName", std::move(f.name)},
          {"mrn", std::move(f.mrn)},
          {"age", ageJson(p, panel.asOf)},
          {"sex", std::move(f.sex)},
          {"siteCode", std::move(f.site)},
          {"siteLabel", std::move(f.siteLabel)},
          {"status", std::move(f.status)},
          {"riskContext", std::move(f.reason)},
          {"priorityScore", f.priority},
          {"dueBy", std::move(f.dueBy)},
          {"lastEvidenceOn", std::move(f.lastEvidenceOn)},
          {"daysOverdue", row.dueBy ? std::to_string(f.daysOverdue) : std::string()},
          {"pcp", std::move(f.pcp)},
          {"department", std::move(f.department)},
          {"handling", std::string(handlingText(handling.handling))},
          {"handlingDate", std::string(handling.date)}};
}

// Counts in the order of allStatuses, leaving out statuses that no row has.
Json statusCounts(const std::vector<GapRow>& rows) {
  std::array<int, allStatuses.size()> counts{};
  for (const GapRow& row : rows)
    for (std::size_t i = 0; i < allStatuses.size(); ++i)
      if (row.status == allStatuses[i]) ++counts[i];
  Json list = Json::array();
  for (std::size_t i = 0; i < allStatuses.size(); ++i)
    if (counts[i] > 0) list.push_back({{"status", statusText(allStatuses[i])}, {"count", counts[i]}});
  return list;
}

// The sites present, in code order, with their rows and actionable rows.
Json siteCounts(const std::vector<GapRow>& rows) {
  struct Count {
    std::string_view code;
    measures::MeasureId measure;
    int rows = 0, actionable = 0;
  };
  std::vector<Count> counts;
  for (measures::MeasureId id : measures::allMeasures) counts.push_back({imported::measureSiteCode(id), id});
  for (const GapRow& row : rows) {
    // The enum value serves as index, which holds only while allMeasures lists the measures in
    // enum order. The sort by code breaks that match, so it has to come after this loop.
    Count& c = counts[static_cast<std::size_t>(row.measure)];
    ++c.rows;
    if (isActionable(row.status)) ++c.actionable;
  }
  std::sort(counts.begin(), counts.end(), [](const Count& a, const Count& b) { return a.code < b.code; });
  Json list = Json::array();
  for (const Count& c : counts)
    if (c.rows > 0)
      list.push_back({{"siteCode", c.code},
                      {"siteLabel", imported::measureSiteLabel(c.measure)},
                      {"rows", c.rows},
                      {"actionable", c.actionable}});
  return list;
}

// The actionable rows, then those of each choice by step when the steps are known.
Json choiceCounts(const LoadedPanel& panel, const PanelSteps& steps) {
  // Tallies the whole panel, not the chosen rows, so the counts stay the same while the user
  // filters.
  ChoiceTally tally;
  for (const GapRow& row : panel.rows) tally.add(row.status, panelRowHandling(panel, row, steps.steps).handling);
  Json list = Json::array();
  for (const ChoiceCount& c : tally.counts()) {
    // Counts by step would mean nothing without the log, so the list ends at the first choice
    // other than "actionable". Stopping here relies on the tally giving "actionable" first.
    if (c.choice != "actionable" && !steps.unreadable.empty()) break;
    list.push_back({{"choice", c.choice}, {"count", c.count}});
  }
  return list;
}

}  // namespace

PanelReply panelRows(const LoadedPanel& panel, const Json& args, const PanelSteps& steps) {
  BridgeError error;
  std::int64_t limit = 0, offset = 0;
  // The checks stop at the first bad argument, so error holds one complaint. Both lower bounds are
  // 0, which makes the later casts to size_t keep their value; a limit of 0 gives no rows but
  // still the totals.
  if (!optionalCount(args, "limit", 0, panelPageLimit, limits::queuePageRows, limit, error) ||
      !optionalCount(args, "offset", 0, std::int64_t(1) << 40, 0, offset, error))
    return panelRefusal(error);
  const ChosenRows chosen = chooseRows(panel, args, steps);
  if (!chosen.error.empty()) return panelRefusal(chosen.error);
  Json rows = Json::array();
  // Both ends are clamped to the rows found. With 250 rows and a limit of 200, offset 200 gives
  // rows 200 to 249, and offset 300 gives an empty page whose answered offset is 250.
  const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(offset), chosen.rows.size());
  const std::size_t to = std::min<std::size_t>(from + static_cast<std::size_t>(limit), chosen.rows.size());
  for (std::size_t i = from; i < to; ++i) rows.push_back(rowJson(panel, *chosen.rows[i], steps.steps));
  return {true,
          {{"asOf", record::dayText(panel.asOf)},
           {"total", chosen.rows.size()},
           {"offset", from},
           {"rows", std::move(rows)},
           {"statusCounts", statusCounts(panel.rows)},
           {"siteCounts", siteCounts(panel.rows)},
           {"choiceCounts", choiceCounts(panel, steps)}}};
}

PanelReply panelRoster(const LoadedPanel& panel, const Json& args) {
  std::string q;
  BridgeError error;
  std::int64_t limit = 0, offset = 0;
  if (!optionalText(args, "q", "", q, error) || !optionalCount(args, "limit", 0, panelPageLimit, 300, limit, error) ||
      !optionalCount(args, "offset", 0, std::int64_t(1) << 40, 0, offset, error))
    return panelRefusal(error);
  // Normalized once here, then compared with each patient's search entry.
  const std::string needle = normalizeSearchText(q);
  const auto& patients = panel.record().patients;
  std::vector<std::uint32_t> found;
  // Walking nameOrder keeps the matches in name order without a sort; found holds indexes into
  // patients, not positions in the order.
  for (std::uint32_t index : panel.nameOrder)
    if (panel.search->matches(index, needle)) found.push_back(index);
  Json list = Json::array();
  const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(offset), found.size());
  const std::size_t to = std::min<std::size_t>(from + static_cast<std::size_t>(limit), found.size());
  for (std::size_t i = from; i < to; ++i) list.push_back(patientJson(patients[found[i]], panel.asOf));
  return {true, {{"asOf", record::dayText(panel.asOf)}, {"total", found.size()}, {"offset", from}, {"patients", list}}};
}

PanelReply panelPatient(const LoadedPanel& panel, const Json& args, const PanelSteps& steps) {
  const std::optional<std::string> id = textArgument(args, "patientId");
  if (!id) return panelRefusal(ErrorCode::badArgument, "patientId", "patientId must be a text");
  // Tested for presence, not value, so the patient at index 0 is found too.
  const std::optional<std::uint32_t> index = panel.patient(*id);
  if (!index) return panelRefusal(ErrorCode::notFound, "patientId", "the panel has no patient '" + *id + "'");
  Json rows = Json::array();
  // rowsOf gives positions in panel.rows. No page limit applies, so the patient's rows all come
  // back, whatever their status.
  for (std::uint32_t at : panel.rowsOf(*index)) rows.push_back(rowJson(panel, panel.rows[at], steps.steps));
  Json answer = patientJson(panel.record().patients[*index], panel.asOf);
  answer["asOf"] = record::dayText(panel.asOf);
  answer["rows"] = std::move(rows);
  return {true, std::move(answer)};
}

}  // namespace tavrin::desktop
