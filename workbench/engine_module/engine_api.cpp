/*
 * Serves the page's calls on queue panels through two shared buffers and a table of held panels.
 * The page writes its arguments into `input`, passes their lengths, and the call cuts them out as
 * views after checking the bounds. Calls that produce text clear `output`, append fields and
 * records or plain text, and return the length for the page to read. A handle is an index into
 * `heldPanels`, where a panel sits beside the outreach steps set for it, so filters, sorts and
 * counts see that handle's steps. This state is global and has no lock, so calls must come one at
 * a time.
 */
#include "tavrin/engine_module/engine_api.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/base/ascii_case.h"
#include "tavrin/base/calendar_day.h"
#include "tavrin/queue/extra_row_fields.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/panel_date.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/queue/roster.h"
#include "tavrin/queue/row_details.h"
#include "tavrin/queue/row_lookup.h"
#include "tavrin/queue/row_sort.h"
#include "tavrin/queue/seed.h"
#include "tavrin/queue/shown_row_fields.h"
#include "tavrin/queue/shown_rows.h"
#include "tavrin/queue/site_options.h"
#include "tavrin/queue/worklist_rows.h"
#include "tavrin/registry/outreach_kinds.h"
#include "tavrin/registry/site_registry.h"
#include "tavrin/worklist/outreach_steps.h"
#include "tavrin/worklist/step_choices.h"

namespace tavrin {
namespace {

constexpr char fieldSeparator = '\x1f';
constexpr char recordSeparator = '\x1e';

// Only grows, so lengths are checked against the largest size asked for so far, not against the
// latest request.
std::vector<std::uint8_t> input;
// Reused by the calls that produce text: the page must copy a result before it makes the next such
// call.
std::string output;

// The outreach fields a patient's rows carry, as the queue's rows do.
bool isPatientRowOutreachField(std::string_view name) {
  // These names must match those in extraRowFields. A field renamed there but not here would
  // silently drop out of tavrin_patient's row records.
  return name == "latestStep" || name == "latestStepDate" || name == "handling" || name == "handlingDate";
}

// A panel the page holds, with the outreach steps it set for it.
struct Held {
  PanelPtr panel;
  OutreachSteps steps;
};
std::vector<Held> heldPanels;  // by handle; a slot without a panel is free

// The slot of a handle, or null when the handle is negative, past the table or closed. The pointer
// holds only until tavrin_open_panel adds a slot, which may move the table.
Held* heldSlot(std::int32_t handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= heldPanels.size()) return nullptr;
  Held& slot = heldPanels[static_cast<std::size_t>(handle)];
  return slot.panel ? &slot : nullptr;
}

const Panel* held(std::int32_t handle) {
  const Held* slot = heldSlot(handle);
  return slot ? slot->panel.get() : nullptr;
}

// The input bytes [offset, offset + length), or nothing when any of them is
// past the buffer. The bounds are added in 64 bits: size_t is 32 bits on wasm32.
std::optional<std::string_view> inputText(std::uint64_t offset, std::uint64_t length) {
  // The offset is tested first, so the subtraction cannot wrap. With 10 bytes of input, offset 8
  // and length 3 are refused because 3 is more than the 2 bytes left.
  if (offset > input.size() || length > input.size() - offset) return std::nullopt;
  // The view points into the input buffer, so it must not be used after a tavrin_input call that
  // enlarges it.
  return std::string_view(reinterpret_cast<const char*>(input.data()) + offset, static_cast<std::size_t>(length));
}

// The texts of a queue choice, one after another in the input: the search
// text, the status choice, the site choice and the sort (absent from calls
// without one).
struct Choice {
  std::string_view q, status, site;
  RowSort sort;
};

// Lengths 3, 7 and 6 put the status at 3, the site at 10 and the sort at 16. The three-length form
// leaves the sort empty, which stands for the queue's order.
std::optional<Choice> inputChoice(std::uint32_t qLength, std::uint32_t statusLength, std::uint32_t siteLength,
                                  std::uint32_t sortLength = 0) {
  const std::uint64_t statusAt = qLength, siteAt = statusAt + statusLength, sortAt = siteAt + siteLength;
  const auto q = inputText(0, qLength), status = inputText(statusAt, statusLength),
             site = inputText(siteAt, siteLength), sortText = inputText(sortAt, sortLength);
  if (!q || !status || !site || !sortText) return std::nullopt;
  const auto sort = readRowSort(*sortText);
  // An unknown sort key refuses the whole choice instead of falling back to the queue's order.
  if (!sort) return std::nullopt;
  return Choice{*q, *status, *site, *sort};
}

// The rows of a choice in the order of its sort.
RowList choiceRows(const Held& held, const Choice& choice) {
  // The steps go into both calls: the filter needs them for choices such as needs_action, the sort
  // for the latestStep key.
  RowList rows = shownRows(*held.panel, choice.q, choice.status, choice.site, held.steps);
  sortRows(rows, choice.sort, held.steps);
  return rows;
}

// Gives one part more than there are separators, so empty parts are kept and an empty text yields
// one empty part. The parts are views into `text`.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at; (at = text.find(separator)) != std::string_view::npos; text.remove_prefix(at + 1))
    parts.push_back(text.substr(0, at));
  parts.push_back(text);
  return parts;
}

// A kind without a rule counts as needing no date, so readSteps accepts it with an empty date.
bool kindNeedsDate(std::string_view kind) {
  const OutreachKindRule* rule = findOutreachKind(kind);
  return rule && rule->bound != DateBound::none;
}

// The steps of records rowId, kind, date, eventId[, recordedOn]; nothing when one of them is malformed.
std::optional<OutreachSteps> readSteps(std::string_view text) {
  OutreachSteps steps;
  if (text.empty()) return steps;
  std::vector<std::string_view> records = split(text, recordSeparator);
  // "r1", separator, "r2", separator splits into three parts, the last one empty. Only that one is
  // dropped: an empty record elsewhere has a single field and fails the count below.
  if (records.back().empty()) records.pop_back();  // records closed by the separator
  for (std::string_view record : records) {
    const std::vector<std::string_view> fields = split(record, fieldSeparator);
    if (fields.size() != 4 && fields.size() != 5) return std::nullopt;
    const std::string_view rowId = fields[0], kind = fields[1], date = fields[2], id = fields[3];
    const std::string_view recordedOn = fields.size() == 5 ? fields[4] : std::string_view{};
    if (!recordedOn.empty() && !parseDay(recordedOn)) return std::nullopt;
    if (rowId.empty() || kind.empty()) return std::nullopt;
    // An empty date passes only for a kind that needs none; a date that is given must be a real
    // day, whatever the kind.
    if (date.empty() ? kindNeedsDate(kind) : !parseDay(date)) return std::nullopt;
    std::int64_t eventId = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), eventId);
    // from_chars accepts a minus sign and stops quietly at the first other character, so "-3" and
    // "12x" need their own tests. A number too large for 64 bits arrives as an error.
    if (id.empty() || id.front() == '-' || error != std::errc() || end != id.data() + id.size()) return std::nullopt;
    steps.add(rowId, {std::string(kind), std::string(date), eventId, std::string(recordedOn)});
  }
  return steps;
}

// The text goes in unescaped, so it must contain neither separator.
void field(std::string_view text) {
  output.append(text);
  output += fieldSeparator;
}

void field(long long value) {
  // The longest 64-bit value, with its sign, takes 20 characters, so the conversion cannot run out
  // of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  field(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Closes the record: its last field separator becomes the record separator.
void endRecord() {
  // Replacing just one separator keeps an empty last field: "a" followed by an empty field still
  // reads as two fields.
  if (!output.empty() && output.back() == fieldSeparator) output.back() = recordSeparator;
  else output += recordSeparator;
}

std::uint32_t finish() { return static_cast<std::uint32_t>(output.size()); }

// A roster search: the name in either order ("Family, Given" as stored,
// "Given Family" as spoken) or the MRN contains the normalised search text.
bool rosterMatches(const RosterEntry& entry, std::string_view needle) {
  // The name is compared without ASCII case, the MRN byte for byte.
  if (containsIgnoringAsciiCase(entry.name, needle) || entry.mrn.find(needle) != std::string_view::npos) return true;
  const std::size_t comma = entry.name.find(", ");
  if (comma == std::string_view::npos) return false;
  std::string spoken(entry.name.substr(comma + 2));
  spoken += ' ';
  spoken += entry.name.substr(0, comma);
  return containsIgnoringAsciiCase(spoken, needle);
}

// A missing date still writes its empty field, so the fields after it keep their positions.
void dateField(const DateText& date) { field(date.text().value_or(std::string_view())); }

}  // namespace
}  // namespace tavrin

using namespace tavrin;

extern "C" {

// Enlarging can move the buffer, so the page must use the pointer from this call and not an
// earlier one. Size 0 still reserves one byte, which keeps null as the sign of refusal.
std::uint8_t* tavrin_input(std::uint32_t size) {
  if (size > tavrin_input_limit) return nullptr;
  if (input.size() < std::max<std::uint32_t>(size, 1)) input.resize(std::max<std::uint32_t>(size, 1));
  return input.data();
}

const char* tavrin_output() { return output.data(); }

std::uint32_t tavrin_sanitize_seed(std::uint32_t length) {
  const auto text = inputText(0, length);
  return text ? sanitizeSeed(*text) : tavrin_bad_seed;
}

// Takes the first free slot before adding one, so the number of a closed handle is given out
// again. The page must forget a handle once it closes it.
std::int32_t tavrin_open_panel(std::uint32_t seed) {
  PanelPtr panel = buildPanel(seed > maxSeed ? maxSeed : seed);
  for (std::size_t i = 0; i < heldPanels.size(); ++i)
    if (!heldPanels[i].panel) {
      heldPanels[i] = {std::move(panel), {}};
      return static_cast<std::int32_t>(i);
    }
  heldPanels.push_back({std::move(panel), {}});
  return static_cast<std::int32_t>(heldPanels.size() - 1);
}

void tavrin_close_panel(std::int32_t handle) {
  // The slot is emptied and not erased, because erasing would shift the handles after it. Closing
  // an unknown or already closed handle does nothing.
  if (Held* slot = heldSlot(handle)) *slot = {};
}

std::uint32_t tavrin_status_counts(std::int32_t handle) {
  output.clear();
  if (const Panel* panel = held(handle))
    for (const StatusCount& s : panel->stats) {
      field(statusText(s.status));
      field(s.count);
      endRecord();
    }
  return finish();
}

std::uint32_t tavrin_site_options(std::int32_t handle) {
  output.clear();
  const Panel* panel = held(handle);
  if (!panel) return finish();
  for (std::string_view code : siteOptions(*panel)) {
    field(code);
    endRecord();
  }
  return finish();
}

std::uint32_t tavrin_shown_row_fields() {
  output.clear();
  for (const ShownRowField& f : shownRowFields) field(f.name);
  for (const ExtraRowField& f : extraRowFields) field(f.name);
  endRecord();
  for (const ShownRowField& f : shownRowFields) field(shownRowFieldKindText(f.kind));
  // Extra fields are announced as text, one kind for each name written above, so the two records
  // stay equally long.
  for (std::size_t i = 0; i < extraRowFields.size(); ++i) field(shownRowFieldKindText(ShownRowField::Kind::text));
  endRecord();
  return finish();
}

std::uint32_t tavrin_set_outreach(std::int32_t handle, std::uint32_t todayLength, std::uint32_t stepsLength) {
  Held* slot = heldSlot(handle);
  const auto todayText = inputText(0, todayLength), stepsText = inputText(todayLength, stepsLength);
  if (!slot || !todayText || !stepsText) return 0;
  const auto today = parseDay(*todayText);
  if (!today) return 0;
  // Everything is parsed before the slot is touched, which is how a refused call keeps the earlier
  // steps. An empty steps text is valid and clears them.
  auto steps = readSteps(*stepsText);
  if (!steps) return 0;
  steps->today = today;
  slot->steps = std::move(*steps);
  return 1;
}

std::uint32_t tavrin_shown_rows(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                std::uint32_t siteLength, std::uint32_t sortLength, std::uint32_t limit) {
  output.clear();
  const Held* slot = heldSlot(handle);
  const auto choice = inputChoice(qLength, statusLength, siteLength, sortLength);
  if (!slot || !choice) return finish();
  const RowList rows = choiceRows(*slot, *choice);
  field(static_cast<long long>(rows.size()));
  endRecord();
  // The count record above is not cut by the limit: 120 matching rows with limit 50 give "120" and
  // then 50 rows, and limit 0 gives the count alone.
  const std::size_t count = std::min<std::size_t>(limit, rows.size());
  for (std::size_t i = 0; i < count; ++i) {
    for (const ShownRowField& f : shownRowFields) {
      // The kind decides which of the two readers is called for the field.
      if (f.kind == ShownRowField::Kind::integer) field(f.integer(*rows[i]));
      else field(f.text(*rows[i]));
    }
    for (const ExtraRowField& f : extraRowFields) {
      // This append writes straight into the output and not through field(), so the separator has
      // to be added by hand.
      f.append(output, *rows[i], slot->steps);
      output += fieldSeparator;
    }
    endRecord();
  }
  return finish();
}

std::uint32_t tavrin_export_csv(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                std::uint32_t siteLength, std::uint32_t sortLength) {
  output.clear();
  const Held* slot = heldSlot(handle);
  const auto choice = inputChoice(qLength, statusLength, siteLength, sortLength);
  if (!slot || !choice) return finish();
  writeQueueCsv(choiceRows(*slot, *choice), output);
  return finish();
}

std::uint32_t tavrin_mailing_csv(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                 std::uint32_t siteLength, std::uint32_t sortLength) {
  output.clear();
  const Held* slot = heldSlot(handle);
  const auto choice = inputChoice(qLength, statusLength, siteLength, sortLength);
  if (!slot || !choice) return finish();
  // Days overdue count from the panel's own date, not from the day given to tavrin_set_outreach.
  writeMailingCsv(choiceRows(*slot, *choice), syntheticPanelDate, slot->steps.latestLookup(), output);
  return finish();
}

std::uint32_t tavrin_mailing_file_name(std::uint32_t statusLength, std::uint32_t siteLength, std::uint32_t dateLength) {
  output.clear();
  const std::uint64_t siteAt = statusLength, dateAt = siteAt + siteLength;
  const auto status = inputText(0, statusLength), site = inputText(siteAt, siteLength),
             date = inputText(dateAt, dateLength);
  if (!status || !site || !date) return finish();
  // The three texts are checked before any of them goes into the name.
  if (!isStatusChoice(*status) || (*site != "all" && siteIndexOf(*site) < 0) || !parseDay(*date)) return finish();
  output = mailingFileName(*status, *site, *date);
  return finish();
}

std::uint32_t tavrin_mailing_row_ids(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                     std::uint32_t siteLength) {
  output.clear();
  const Held* slot = heldSlot(handle);
  const auto choice = inputChoice(qLength, statusLength, siteLength);
  if (!slot || !choice) return finish();
  // The rows are not sorted here, so the ids keep the queue's order. A choice such as "all" can
  // also hold rows that are not actionable, hence the test inside the loop.
  for (const QueueRow* row : shownRows(*slot->panel, choice->q, choice->status, choice->site, slot->steps))
    if (isActionable(row->status)) {
      field(row->id);
      endRecord();
    }
  return finish();
}

std::uint32_t tavrin_choice_counts(std::int32_t handle) {
  output.clear();
  const Held* slot = heldSlot(handle);
  if (!slot) return finish();
  // The counts depend on the steps set, so the page must ask again after tavrin_set_outreach.
  for (const ChoiceCount& c : choiceCounts(*slot->panel, slot->steps)) {
    field(c.choice);
    field(c.count);
    endRecord();
  }
  return finish();
}

std::uint32_t tavrin_site_counts(std::int32_t handle) {
  output.clear();
  const Panel* panel = held(handle);
  if (!panel) return finish();
  for (const SiteCount& c : siteCounts(*panel)) {
    field(c.code);
    field(c.label);
    field(c.rows);
    field(c.actionable);
    endRecord();
  }
  return finish();
}

std::uint32_t tavrin_row_details(std::int32_t handle, std::uint32_t idLength) {
  output.clear();
  const Panel* panel = held(handle);
  const auto id = inputText(0, idLength);
  const QueueRow* row = panel && id ? findRow(*panel, *id) : nullptr;
  if (!row) return finish();
  for (const RowDetail& d : rowDetails(*row)) {
    field(d.group);
    // A negative item marks a value outside a list and is written as an empty field, while
    // position 0 is written as "0".
    if (d.item < 0) field(std::string_view());
    else field(d.item);
    field(d.field);
    // The kind tells a null from an empty text, since both have an empty value field.
    field(d.value ? std::string_view("text") : std::string_view("null"));
    field(d.value ? std::string_view(*d.value) : std::string_view());
    endRecord();
  }
  return finish();
}

std::uint32_t tavrin_roster(std::int32_t handle, std::uint32_t qLength) {
  output.clear();
  const Panel* panel = held(handle);
  const auto q = inputText(0, qLength);
  if (!panel || !q) return finish();
  const std::string needle = normalizeSearchText(*q);
  for (const RosterEntry& e : rosterPatients(panel->allRows)) {
    // An empty needle skips the match and lets all patients through.
    if (!needle.empty() && !rosterMatches(e, needle)) continue;
    field(e.patientId);
    field(e.name);
    field(e.mrn);
    field(e.age);
    field(e.dept);
    field(e.pcp);
    endRecord();
  }
  return finish();
}

std::uint32_t tavrin_patient(std::int32_t handle, std::uint32_t idLength) {
  output.clear();
  const Held* slot = heldSlot(handle);
  const Panel* panel = slot ? slot->panel.get() : nullptr;
  const auto id = inputText(0, idLength);
  if (!panel || !id) return finish();
  const QueueRow* given = findRow(*panel, *id);
  // An id that names no row is taken as a patient id. If it is not one either, no rows are
  // collected and the result is empty.
  const std::string_view patientId = given ? given->patientId() : *id;
  RowList rows;
  for (const QueueRow& row : panel->allRows)
    if (row.patientId() == patientId) rows.push_back(&row);
  if (rows.empty()) return finish();
  // The patient's record is read from the first of their rows in panel order.
  const QueueRow& first = *rows.front();
  field(first.patientId());
  field(first.patientName());
  field(first.mrn());
  field(first.age);
  // A single character with no terminator after it, so the view is given its length of 1.
  field(std::string_view(&first.sex, 1));
  field(first.department());
  field(first.pcpName());
  endRecord();
  // Panel order is patient order, so this is the queue's order for the patient.
  for (const QueueRow* row : orderByScore(rows)) {
    field(row->id);
    field(row->siteCode());
    field(row->siteLabel());
    field(statusText(row->status));
    dateField(row->dueBy);
    dateField(row->lastEvidenceOn);
    for (const ExtraRowField& f : extraRowFields) {
      // The fields kept come out in the order of extraRowFields, not in the order the names are
      // tested.
      if (!isPatientRowOutreachField(f.name)) continue;
      f.append(output, *row, slot->steps);
      output += fieldSeparator;
    }
    endRecord();
  }
  return finish();
}

}  // extern "C"
