#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrin/rows/queue_row.h"

namespace tavrin {

// The day the synthetic panel's dates count from: its due dates are drawn
// around it, so a row is overdue exactly when its due date is before it.
inline constexpr std::chrono::year_month_day syntheticPanelDate{std::chrono::year{2026}, std::chrono::May,
                                                                std::chrono::day{14}};

// A row's latest outreach step that is not voided, as the outreach log keeps it.
struct OutreachStep {
  std::string kind;          // "letter_sent", "scheduled", …
  std::string date;          // year-month-day; empty for a kind that takes none
  std::int64_t eventId = 0;  // the log's event id: a later recording has a larger one
};

// A row's latest step by row id; an empty function when there is no log.
using LatestOutreachLookup = std::function<std::optional<OutreachStep>(std::string_view rowId)>;

// The mailing list of a choice's shown rows (in queue order): one record per
// patient with an actionable row among them, in the order the patients first
// appear, with the columns
//   Family name, Given name, MRN, Age, Sex, Clinician, Department,
//   Open gaps (the site labels of the actionable rows, joined with "; "),
//   Earliest due date (empty when no gap has one),
//   Days overdue (asOf minus the earliest due date when positive, else 0),
//   Latest outreach step, Latest outreach date (the newest recorded among the
//   patient's gap rows).
// The file starts with a UTF-8 byte-order mark: spreadsheet programs that
// expect one (Excel) read the file as UTF-8 only with it, and LibreOffice Calc
// takes it as the encoding mark and drops it, so accents and dashes open
// correctly in both. Records end in CRLF; fields are quoted per RFC 4180 and
// formula-looking ones made inert (appendCsvField).
void writeMailingCsv(std::span<const QueueRow* const> rows, std::chrono::year_month_day asOf,
                     const LatestOutreachLookup& latestOutreach, std::string& out);

// "tavrin-mailing-overdue-BREAST-2026-12-15.csv": the status choice and the
// site choice as the queue names them ("actionable", "all", "overdue", …; "all"
// or a site code) and the day of the export. The search text is left out: it
// may be a patient's name, which a file name would show in any folder listing.
std::string mailingFileName(std::string_view status, std::string_view site, std::string_view isoDate);

}  // namespace tavrin
