/*
 * Turns queue rows into a mailing list with one record per patient. writeMailingCsv first groups
 * the actionable rows by patient, looking up each row's latest step, and then writes the
 * byte-order mark, the header and the patients. writePatient condenses one group into a single
 * record, and appendCsvField does the quoting.
 */
#include "tavrin/worklist/mailing_csv.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "tavrin/worklist/csv_field.h"
#include "tavrin/worklist/days_overdue.h"

namespace tavrin {
namespace {

constexpr std::array<std::string_view, 12> mailingColumns{"Family name",
                                                          "Given name",
                                                          "MRN",
                                                          "Age",
                                                          "Sex",
                                                          "Clinician",
                                                          "Department",
                                                          "Open gaps",
                                                          "Earliest due date",
                                                          "Days overdue",
                                                          "Latest outreach step",
                                                          "Latest outreach date"};

// A gap row with its latest outreach step.
struct GapRow {
  // Points into the caller's rows, which must stay in place until the file is written.
  const WorklistRow* row;
  // Held by value, so writePatient can point to it and view its texts while it builds the record.
  std::optional<OutreachStep> latestStep;
};

// A patient's gap rows, in queue order.
using PatientGaps = std::vector<GapRow>;

// Needs at least one gap, since it reads the front one. The grouping guarantees this by adding a
// row right after it opens a patient's slot.
void writePatient(const PatientGaps& gaps, std::chrono::sys_days asOf, std::string& out) {
  const WorklistRow& first = *gaps.front().row;
  const std::string age = first.age ? std::to_string(*first.age) : "";
  std::string labels;
  std::optional<std::string_view> earliestDue;
  const OutreachStep* latest = nullptr;
  for (const GapRow& gap : gaps) {
    if (!labels.empty()) labels += "; ";
    labels += gap.row->siteLabel;
    // Comparing as text gives date order because the fields run from year to day at fixed width:
    // "2026-02-01" sorts before "2026-11-15". Rows without a due day are passed over.
    if (!gap.row->dueBy.empty() && (!earliestDue || gap.row->dueBy < *earliestDue)) earliestDue = gap.row->dueBy;
    if (const auto& step = gap.latestStep; step && (!latest || step->eventId > latest->eventId)) latest = &*step;
  }
  // Due 2026-12-01 with asOf 2026-12-15 gives 14. A missing due date, or one that cannot be read
  // as a day, gives 0.
  const std::string overdue = std::to_string(earliestDue ? daysOverdue(*earliestDue, asOf).value_or(0) : 0);

  // A step's own date (an appointment, a deferral, a completion), else the day it was recorded.
  const std::string_view latestDate = !latest                 ? std::string_view{}
                                      : !latest->date.empty() ? std::string_view(latest->date)
                                                              : latest->recordedOn;
  // These are views, so age, labels and overdue have to be named locals that live until the loop
  // below has written them.
  const std::string_view fields[] = {first.familyName,
                                     first.givenName,
                                     first.mrn,
                                     age,
                                     first.sex,
                                     first.pcpName,
                                     first.department,
                                     labels,
                                     earliestDue.value_or(""),
                                     overdue,
                                     latest ? std::string_view(latest->kind) : "",
                                     latestDate};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (i) out += ',';
    appendCsvField(out, fields[i]);
  }
  out += "\r\n";
}

}  // namespace

std::size_t writeMailingCsv(std::span<const WorklistRow> rows, std::chrono::year_month_day asOf,
                            const LatestOutreachLookup& latestOutreach, std::string& out) {
  std::unordered_map<std::uint32_t, std::size_t> slotOf;
  std::vector<PatientGaps> patients;
  for (const WorklistRow& row : rows) {
    // The other rows are no gaps and make no record.
    if (!isActionable(row.status)) continue;
    // The slot number is taken before the vector grows, so it is the index of the group added
    // next. Rows of patients 5, 9, 5 land in slots 0, 1, 0.
    const auto [at, added] = slotOf.try_emplace(row.patient, patients.size());
    if (added) patients.emplace_back();
    // Calling an empty std::function throws, so without a log the step is left empty.
    patients[at->second].push_back({&row, latestOutreach ? latestOutreach(row.id) : std::nullopt});
  }

  // Text is appended to out, so the mark leads the file only if out arrives empty.
  out += "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < mailingColumns.size(); ++i) {
    if (i) out += ',';
    appendCsvField(out, mailingColumns[i]);
  }
  out += "\r\n";
  const std::chrono::sys_days asOfDay{asOf};
  for (const PatientGaps& gaps : patients) writePatient(gaps, asOfDay, out);
  return patients.size();
}

std::string mailingFileName(std::string_view status, std::string_view site, std::string_view isoDate) {
  std::string name = "tavrin-mailing-";
  return name.append(status).append("-").append(site).append("-").append(isoDate).append(".csv");
}

}  // namespace tavrin
