#include "tavrin/queue/mailing_csv.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "tavrin/patients/patient.h"
#include "tavrin/queue/queue_csv.h"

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

struct PatientGaps {
  std::vector<const QueueRow*> rows;  // the patient's actionable rows, in queue order
};

void writePatient(const PatientGaps& gaps, std::chrono::sys_days asOf, const LatestOutreachLookup& latestOutreach,
                  std::string& out) {
  const QueueRow& first = *gaps.rows.front();
  const Patient patient = synthesizePatientWithoutChart(first.patientIndex, first.seed);

  std::string labels;
  std::optional<std::string_view> earliestDue;
  std::optional<OutreachStep> latest;
  for (const QueueRow* row : gaps.rows) {
    if (!labels.empty()) labels += "; ";
    labels += row->siteLabel();
    if (const auto due = row->dueBy.text(); due && (!earliestDue || *due < *earliestDue)) earliestDue = due;
    if (latestOutreach)
      if (auto step = latestOutreach(row->id); step && (!latest || step->eventId > latest->eventId))
        latest = std::move(step);
  }
  const std::string age = std::to_string(first.age);
  const std::string overdue = std::to_string(earliestDue ? daysOverdue(*earliestDue, asOf).value_or(0) : 0);

  // A step's own date (an appointment, a deferral, a completion), else the day it was recorded.
  const std::string_view latestDate = !latest                 ? std::string_view{}
                                      : !latest->date.empty() ? std::string_view(latest->date)
                                                              : latest->recordedOn;
  const std::string_view fields[] = {patient.familyName,
                                     patient.givenName,
                                     first.mrn(),
                                     age,
                                     sexText(first.sex),
                                     first.pcpName(),
                                     first.department(),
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

void writeMailingCsv(std::span<const QueueRow* const> rows, std::chrono::year_month_day asOf,
                     const LatestOutreachLookup& latestOutreach, std::string& out) {
  std::vector<int> slotOf(panelSize, -1);
  std::vector<PatientGaps> patients;
  for (const QueueRow* row : rows) {
    if (!isActionable(row->status)) continue;
    assert(row->patientIndex >= 0 && row->patientIndex < panelSize);
    int& slot = slotOf[static_cast<std::size_t>(row->patientIndex)];
    if (slot < 0) {
      slot = static_cast<int>(patients.size());
      patients.emplace_back();
    }
    patients[static_cast<std::size_t>(slot)].rows.push_back(row);
  }

  out += "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < mailingColumns.size(); ++i) {
    if (i) out += ',';
    appendCsvField(out, mailingColumns[i]);
  }
  out += "\r\n";
  const std::chrono::sys_days asOfDay{asOf};
  for (const PatientGaps& gaps : patients) writePatient(gaps, asOfDay, latestOutreach, out);
}

std::string mailingFileName(std::string_view status, std::string_view site, std::string_view isoDate) {
  std::string name = "tavrin-mailing-";
  return name.append(status).append("-").append(site).append("-").append(isoDate).append(".csv");
}

}  // namespace tavrin
