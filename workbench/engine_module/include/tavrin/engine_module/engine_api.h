#pragma once
#include <cstdint>

#include "tavrin/registry/limits.h"

// The narrow C interface through which the workbench document drives the
// engine (compiled to WebAssembly). Texts cross as UTF-8: the caller writes
// its arguments into the input buffer, each call that produces text returns
// its length in bytes and leaves it at tavrin_output(). Records are separated
// by U+001E and fields by U+001F, characters no engine text contains.
//
// Lengths and offsets are checked against the input buffer in 64-bit
// arithmetic, so no sum of arguments wraps around on wasm32. Arguments that
// reach past the input buffer are refused with the call's failure value:
// tavrin_input gives a null pointer, tavrin_sanitize_seed tavrin_bad_seed,
// tavrin_set_outreach 0, and every call that writes text gives 0 and leaves an
// empty output (a call that succeeds writes at least one record, except
// tavrin_row_details, tavrin_mailing_row_ids and the calls on an unknown
// handle, which also give 0).
//
// Imports: the C library's error path (a message to standard error before an
// abort) references three WASI calls, fd_write, fd_seek and fd_close. The
// page supplies them as stubs that answer ENOSYS; the engine never writes.

#if defined(__wasm__)
#define TAVRIN_EXPORT(name) __attribute__((export_name(name)))
#else
#define TAVRIN_EXPORT(name)
#endif

// The largest input buffer the module hands out (64 MiB).
inline constexpr std::uint32_t tavrin_input_limit = tavrin::limits::engineInputBytes;
// Not a seed (seeds are 0 … 1e9): tavrin_sanitize_seed's answer to a length past the input.
inline constexpr std::uint32_t tavrin_bad_seed = 0xFFFFFFFFu;

extern "C" {

// A buffer of at least `size` bytes (and at least one) for the next call's
// arguments; earlier contents may not survive. A null pointer (0 in
// WebAssembly) when `size` is above tavrin_input_limit: the buffer is then unchanged.
TAVRIN_EXPORT("tavrin_input") std::uint8_t* tavrin_input(std::uint32_t size);
TAVRIN_EXPORT("tavrin_output") const char* tavrin_output();

// The seed of the seed field's text (the first `length` input bytes);
// tavrin_bad_seed when `length` is past the input buffer.
TAVRIN_EXPORT("tavrin_sanitize_seed") std::uint32_t tavrin_sanitize_seed(std::uint32_t length);

// Holds the seed's panel (from the cache, or built) for the page and returns
// its handle. A held panel stays valid after the cache evicts it, until
// closed; closing also drops the outreach steps set for the handle.
TAVRIN_EXPORT("tavrin_open_panel") std::int32_t tavrin_open_panel(std::uint32_t seed);
TAVRIN_EXPORT("tavrin_close_panel") void tavrin_close_panel(std::int32_t handle);

// Status counts in order of first occurrence: status, count; one record each.
TAVRIN_EXPORT("tavrin_status_counts") std::uint32_t tavrin_status_counts(std::int32_t handle);

// The distinct site codes of the panel's rows in character-code order, one record each.
TAVRIN_EXPORT("tavrin_site_options") std::uint32_t tavrin_site_options(std::int32_t handle);

// The fields of a shown row, in the order tavrin_shown_rows writes them: one
// record of names, then one record of their kinds ("text" or "integer"). The
// first ten are the queue's columns (those of tavrin_export_csv); then come
// texts, empty where the row has no value: dueBy, lastEvidenceOn, daysOverdue
// (as of the synthetic panel's date, 0 when not past; the mailing list's
// figure), pcp, department, latestStep and latestStepDate (the kind and date
// of the row's latest step), handling and handlingDate (what the row's current
// step does to its gap on the day set: scheduled, deferred,
// completed_elsewhere or appointment_passed, and the step's date; empty for a
// row that is not actionable).
TAVRIN_EXPORT("tavrin_shown_row_fields") std::uint32_t tavrin_shown_row_fields();

// Sets the outreach steps that the page's host keeps for this handle's rows,
// replacing those set before (for this handle only: two handles of one seed
// keep their own). The input holds today's date as YYYY-MM-DD (`todayLength`
// bytes), then `stepsLength` bytes of records rowId, kind, date, eventId
// (decimal) and, optionally, recordedOn, each closed by U+001E or separated
// by it. The date is YYYY-MM-DD, or empty for a kind that takes none;
// scheduled, deferred and completed_elsewhere need theirs. recordedOn, the
// local day the step was recorded (YYYY-MM-DD or empty), is the mailing
// file's date of a step without a date of its own. A row may have several records: the one
// with the largest eventId is its latest step, and the one with the largest
// eventId among those that are not a "note" its current step, which decides
// the handling. Returns 1, or 0 for an unknown handle, arguments past the
// input, a bad date or a malformed record, keeping what was set. Until it
// succeeds a handle has no steps and no day, and no row is handled.
TAVRIN_EXPORT("tavrin_set_outreach")
std::uint32_t tavrin_set_outreach(std::int32_t handle, std::uint32_t todayLength, std::uint32_t stepsLength);

// The work queue's rows for a choice. The input holds the search text, the
// status choice, the site choice and the sort, of the lengths given, one after
// another. The status choice is "all", "actionable", a status, or one of the
// choices by outreach step (with the steps set): needs_action (actionable rows
// no step handles, appointments passed among them), scheduled, deferred and
// completed_elsewhere. The sort is empty for the queue's order, or a key for
// ascending and "-" and a key for descending: patient, site, status, risk,
// priority, dueBy, lastEvidenceOn, daysOverdue, latestStep, pcp, department.
// It is stable, and rows without a value come last either way. The first
// record is the full count; then at most `limit` rows, each with the fields
// of tavrin_shown_row_fields. An unknown sort key gives 0.
TAVRIN_EXPORT("tavrin_shown_rows")
std::uint32_t tavrin_shown_rows(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                std::uint32_t siteLength, std::uint32_t sortLength, std::uint32_t limit);

// The CSV of every row of a choice (not only the first ones tavrin_shown_rows
// hands over), in the sort's order: the input and the choice as for
// tavrin_shown_rows; a header of the first ten shown-row field names, then one
// record per row, each ending in CRLF, formula-like fields led by an
// apostrophe. Plain text, not records. An unknown handle or sort gives 0.
TAVRIN_EXPORT("tavrin_export_csv")
std::uint32_t tavrin_export_csv(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                std::uint32_t siteLength, std::uint32_t sortLength);

// The mailing file of a choice (input as for tavrin_shown_rows): one line per
// patient with an actionable row in it, patients in the order of the sorted
// rows, days overdue as of the synthetic panel's date, each patient's latest
// step among the steps set. UTF-8 with a byte-order mark, CRLF. Plain text.
// An unknown handle or sort gives 0.
TAVRIN_EXPORT("tavrin_mailing_csv")
std::uint32_t tavrin_mailing_csv(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                 std::uint32_t siteLength, std::uint32_t sortLength);

// The mailing file's name, as tavrin-mailing-overdue-BREAST-2026-12-15.csv:
// the input holds the status choice, the site choice ("all" or a site code)
// and the day as YYYY-MM-DD. Plain text; 0 for a choice the queue does not
// know or a bad date, so that no other text reaches a file name.
TAVRIN_EXPORT("tavrin_mailing_file_name")
std::uint32_t tavrin_mailing_file_name(std::uint32_t statusLength, std::uint32_t siteLength, std::uint32_t dateLength);

// The ids of the rows a choice's mailing lists (its actionable rows), one
// record each, in the queue's order, to record a letter sent for each. The
// input holds the search text, the status choice and the site choice. A
// choice without actionable rows writes none.
TAVRIN_EXPORT("tavrin_mailing_row_ids")
std::uint32_t tavrin_mailing_row_ids(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                     std::uint32_t siteLength);

// The rows of the whole panel in "actionable" and in each choice by outreach
// step, with the steps set: choice, count; one record each, in the order
// actionable, needs_action, scheduled, deferred, completed_elsewhere.
TAVRIN_EXPORT("tavrin_choice_counts") std::uint32_t tavrin_choice_counts(std::int32_t handle);

// Each site of tavrin_site_options, in its order: siteCode, siteLabel, rows,
// actionable rows; one record each.
TAVRIN_EXPORT("tavrin_site_counts") std::uint32_t tavrin_site_counts(std::int32_t handle);

// Every value of one row, the row's id being the first `idLength` input bytes.
// One record per value, in the order of the row's details: group, item (the
// position in a list group, decimal; empty outside lists), field, kind ("text"
// or "null") and value (empty for null). Returns 0 when the panel has no such
// row (or the handle is unknown): a row always has values.
TAVRIN_EXPORT("tavrin_row_details") std::uint32_t tavrin_row_details(std::int32_t handle, std::uint32_t idLength);

// One record per patient in order of first appearance in the panel's rows:
// patientId, name, mrn, age, dept, pcp. The page sorts by name with its own collation.
// The first `qLength` input bytes are a search text: only patients whose name
// ("Family, Given" or "Given Family", ASCII case ignored) or MRN contains it,
// trimmed, are written; an empty text writes every patient.
TAVRIN_EXPORT("tavrin_roster") std::uint32_t tavrin_roster(std::int32_t handle, std::uint32_t qLength);

// One patient, the first `idLength` input bytes being the patient's id or the
// id of one of the patient's rows (as p-0009-BREAST). The first record is the
// patient: patientId, name, mrn, age, sex, dept, pcp; then one record per row
// of the patient in the work queue's order for every status: id, siteCode, siteLabel, status, dueBy, lastEvidenceOn,
// latestStep, latestStepDate, handling, handlingDate (the dates empty when the row has none; the outreach
// fields as tavrin_shown_rows writes them). Returns 0 when the panel has no such patient.
TAVRIN_EXPORT("tavrin_patient") std::uint32_t tavrin_patient(std::int32_t handle, std::uint32_t idLength);
}
