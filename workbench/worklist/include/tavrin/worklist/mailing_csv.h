#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrin/worklist/outreach_steps.h"
#include "tavrin/worklist/worklist_row.h"

namespace tavrin {

// The mailing list of a choice's rows (in queue order): one record per
// patient with an actionable row among them, in the order the patients first
// appear, the patient's fields taken from their first gap row, each row's
// latest outreach step looked up by its id, with the columns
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
// formula-looking ones made inert (appendCsvField). Gives the number of
// records after the header.
std::size_t writeMailingCsv(std::span<const WorklistRow> rows, std::chrono::year_month_day asOf,
                            const LatestOutreachLookup& latestOutreach, std::string& out);

// "tavrin-mailing-overdue-BREAST-2026-12-15.csv": the status choice and the
// site choice as the queue names them ("actionable", "all", "overdue", …; "all"
// or a site code) and the day of the export. The search text is left out: it
// may be a patient's name, which a file name would show in any folder listing.
std::string mailingFileName(std::string_view status, std::string_view site, std::string_view isoDate);

}  // namespace tavrin
