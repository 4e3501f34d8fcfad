#pragma once
#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "tavrin/queue/days_overdue.h"
#include "tavrin/queue/outreach_steps.h"
#include "tavrin/rows/queue_row.h"

namespace tavrin {

// The mailing list of a choice's shown rows (in queue order): one record per
// patient with an actionable row among them, in the order the patients first
// appear, with the columns
//   Family name, Given name, MRN, Age, Sex, Clinician, Department,
//   Open gaps (the site labels of the actionable rows, joined with "; "),
//   Earliest due date (empty when no gap has one),
//   Days overdue (asOf minus the earliest due date when positive, else 0),
//   Latest outreach step, Latest outreach date (the newest recorded among the
//   patient's gap rows; its own date, else the day it was recorded).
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
