/*
 * Builds the mailing file in two stages. The overload for queue rows drops those that are not
 * actionable, copies the others into mailing rows with the patient's names, and passes them to the
 * overload that does the writing. That one groups the rows by patient, then appends the byte-order
 * mark, the header and one record per group. Grouping finishes before any record is written,
 * because a patient's rows may lie apart in the queue.
 */
#include "tavrin/queue/mailing_csv.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "tavrin/patients/patient.h"
#include "tavrin/queue/queue_csv.h"

namespace tavrin {
namespace {

// Must match the order and number of the fields in writePatient. The header and the records are
// written by separate loops, so nothing ties the two lists together.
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

// A patient's gap rows, in queue order.
using PatientGaps = std::vector<const MailingRow*>;

// Needs at least one gap, as the patient's own columns are read from the first. The caller creates
// a group only together with its first row.
void writePatient(const PatientGaps& gaps, std::chrono::sys_days asOf, std::string& out) {
  const MailingRow& first = *gaps.front();
  std::string labels;
  std::optional<std::string_view> earliestDue;
  const OutreachStep* latest = nullptr;
  for (const MailingRow* row : gaps) {
    if (!labels.empty()) labels += "; ";
    labels += row->siteLabel;
    // Compares the dates as text, which is date order for year-first, zero-padded dates:
    // "2026-04-30" sorts before "2026-05-02". Rows without a due date are passed over, so an empty
    // text cannot win as the smallest.
    if (!row->dueBy.empty() && (!earliestDue || row->dueBy < *earliestDue)) earliestDue = row->dueBy;
    // The highest event id decides, not the step's date: ids 4, 9 and 7 pick 9. The pointer refers
    // into the mailing row, which outlives this call.
    if (const auto& step = row->latestStep; step && (!latest || step->eventId > latest->eventId)) latest = &*step;
  }
  // Counted from the earliest date alone, so it is the patient's longest delay. It is "0" when
  // there is no date or daysOverdue gives no value.
  const std::string overdue = std::to_string(earliestDue ? daysOverdue(*earliestDue, asOf).value_or(0) : 0);

  // A step's own date (an appointment, a deferral, a completion), else the day it was recorded.
  const std::string_view latestDate = !latest                 ? std::string_view{}
                                      : !latest->date.empty() ? std::string_view(latest->date)
                                                              : latest->recordedOn;
  // These are views; labels and overdue are named locals so that their text lives until the loop
  // below has written it.
  const std::string_view fields[] = {first.familyName,
                                     first.givenName,
                                     first.mrn,
                                     first.age,
                                     first.sex,
                                     first.clinician,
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

// Returns the number of patient records. With no actionable row it still writes the mark and the
// header, and returns 0.
std::size_t writeMailingCsv(std::span<const MailingRow> rows, std::chrono::year_month_day asOf, std::string& out) {
  std::unordered_map<std::uint32_t, std::size_t> slotOf;
  std::vector<PatientGaps> patients;
  for (const MailingRow& row : rows) {
    if (!row.actionable) continue;
    // The size is read before the group is added, so it is the index the new group gets. Patients
    // 7, 3, 7 take slots 0, 1 and 0 again, giving two records in the order 7, 3. Indexes stay
    // valid when the vector grows, where pointers to its groups would not.
    const auto [at, added] = slotOf.try_emplace(row.patient, patients.size());
    if (added) patients.emplace_back();
    patients[at->second].push_back(&row);
  }

  // Text is appended, so the mark leads the file only if the string arrives empty.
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

void writeMailingCsv(std::span<const QueueRow* const> rows, std::chrono::year_month_day asOf,
                     const LatestOutreachLookup& latestOutreach, std::string& out) {
  std::vector<MailingRow> mailing;
  // The names of a patient, synthesised once for all their rows.
  std::unordered_map<std::int16_t, Patient> named;
  for (const QueueRow* row : rows) {
    // The other rows are no gaps and make no record.
    if (!isActionable(row->status)) continue;
    // Keyed by patient index alone, so the rows must all come from one seed; with mixed seeds the
    // first row's names would serve for the others.
    auto found = named.find(row->patientIndex);
    if (found == named.end())
      found = named.emplace(row->patientIndex, synthesizePatientWithoutChart(row->patientIndex, row->seed)).first;
    const Patient& patient = found->second;
    MailingRow& m = mailing.emplace_back();
    m.patient = static_cast<std::uint32_t>(row->patientIndex);
    m.familyName = patient.familyName;
    m.givenName = patient.givenName;
    m.mrn = row->mrn();
    m.age = std::to_string(row->age);
    m.sex = std::string(sexText(row->sex));
    m.clinician = row->pcpName();
    m.department = row->department();
    m.siteLabel = row->siteLabel();
    m.actionable = true;
    m.dueBy = row->dueBy.text().value_or("");
    // Without a lookup function the rows carry no step, and both outreach columns stay empty.
    if (latestOutreach) m.latestStep = latestOutreach(row->id);
  }
  writeMailingCsv(mailing, asOf, out);
}

// The parts go in unchanged: "all", "BREAST" and "2026-12-15" give
// "tavrin-mailing-all-BREAST-2026-12-15.csv".
std::string mailingFileName(std::string_view status, std::string_view site, std::string_view isoDate) {
  std::string name = "tavrin-mailing-";
  return name.append(status).append("-").append(site).append("-").append(isoDate).append(".csv");
}

}  // namespace tavrin
