#include "tavrin/engine_module/engine_api.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/base/ascii_case.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/queue/queue_filter.h"
#include "tavrin/queue/roster.h"
#include "tavrin/queue/row_details.h"
#include "tavrin/queue/row_lookup.h"
#include "tavrin/queue/seed.h"
#include "tavrin/queue/shown_row_fields.h"
#include "tavrin/queue/shown_rows.h"
#include "tavrin/queue/site_options.h"

namespace tavrin {
namespace {

constexpr char fieldSeparator = '\x1f';
constexpr char recordSeparator = '\x1e';

std::vector<std::uint8_t> input;
std::string output;
std::vector<PanelPtr> heldPanels;  // by handle; an empty slot is free

const Panel* held(std::int32_t handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= heldPanels.size()) return nullptr;
  return heldPanels[static_cast<std::size_t>(handle)].get();
}

// The input bytes [offset, offset + length), or nothing when any of them is
// past the buffer. The bounds are added in 64 bits: size_t is 32 bits on wasm32.
std::optional<std::string_view> inputText(std::uint64_t offset, std::uint64_t length) {
  if (offset > input.size() || length > input.size() - offset) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(input.data()) + offset, static_cast<std::size_t>(length));
}

// The three texts of a queue choice, one after another in the input.
struct Choice {
  std::string_view q, status, site;
};

std::optional<Choice> inputChoice(std::uint32_t qLength, std::uint32_t statusLength, std::uint32_t siteLength) {
  const std::uint64_t statusAt = qLength, siteAt = statusAt + statusLength;
  const auto q = inputText(0, qLength), status = inputText(statusAt, statusLength),
             site = inputText(siteAt, siteLength);
  if (!q || !status || !site) return std::nullopt;
  return Choice{*q, *status, *site};
}

void field(std::string_view text) {
  output.append(text);
  output += fieldSeparator;
}

void field(long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  field(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Closes the record: its last field separator becomes the record separator.
void endRecord() {
  if (!output.empty() && output.back() == fieldSeparator) output.back() = recordSeparator;
  else output += recordSeparator;
}

std::uint32_t finish() { return static_cast<std::uint32_t>(output.size()); }

// A roster search: the name in either order ("Family, Given" as stored,
// "Given Family" as spoken) or the MRN contains the normalised search text.
bool rosterMatches(const RosterEntry& entry, std::string_view needle) {
  if (containsIgnoringAsciiCase(entry.name, needle) || entry.mrn.find(needle) != std::string_view::npos) return true;
  const std::size_t comma = entry.name.find(", ");
  if (comma == std::string_view::npos) return false;
  std::string spoken(entry.name.substr(comma + 2));
  spoken += ' ';
  spoken += entry.name.substr(0, comma);
  return containsIgnoringAsciiCase(spoken, needle);
}

void dateField(const DateText& date) { field(date.text().value_or(std::string_view())); }

}  // namespace
}  // namespace tavrin

using namespace tavrin;

extern "C" {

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

std::int32_t tavrin_open_panel(std::uint32_t seed) {
  PanelPtr panel = buildPanel(seed > maxSeed ? maxSeed : seed);
  for (std::size_t i = 0; i < heldPanels.size(); ++i)
    if (!heldPanels[i]) {
      heldPanels[i] = std::move(panel);
      return static_cast<std::int32_t>(i);
    }
  heldPanels.push_back(std::move(panel));
  return static_cast<std::int32_t>(heldPanels.size() - 1);
}

void tavrin_close_panel(std::int32_t handle) {
  if (held(handle)) heldPanels[static_cast<std::size_t>(handle)].reset();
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
  endRecord();
  for (const ShownRowField& f : shownRowFields) field(shownRowFieldKindText(f.kind));
  endRecord();
  return finish();
}

std::uint32_t tavrin_shown_rows(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                std::uint32_t siteLength, std::uint32_t limit) {
  output.clear();
  const Panel* panel = held(handle);
  const auto choice = inputChoice(qLength, statusLength, siteLength);
  if (!panel || !choice) return finish();
  const RowList rows = shownRows(*panel, choice->q, choice->status, choice->site);
  field(static_cast<long long>(rows.size()));
  endRecord();
  const std::size_t count = std::min<std::size_t>(limit, rows.size());
  for (std::size_t i = 0; i < count; ++i) {
    for (const ShownRowField& f : shownRowFields) {
      if (f.kind == ShownRowField::Kind::integer) field(f.integer(*rows[i]));
      else field(f.text(*rows[i]));
    }
    endRecord();
  }
  return finish();
}

std::uint32_t tavrin_export_csv(std::int32_t handle, std::uint32_t qLength, std::uint32_t statusLength,
                                std::uint32_t siteLength) {
  output.clear();
  const Panel* panel = held(handle);
  const auto choice = inputChoice(qLength, statusLength, siteLength);
  if (!panel || !choice) return finish();
  writeQueueCsv(shownRows(*panel, choice->q, choice->status, choice->site), output);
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
    if (d.item < 0) field(std::string_view());
    else field(d.item);
    field(d.field);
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
  const Panel* panel = held(handle);
  const auto id = inputText(0, idLength);
  if (!panel || !id) return finish();
  const QueueRow* given = findRow(*panel, *id);
  const std::string_view patientId = given ? given->patientId() : *id;
  RowList rows;
  for (const QueueRow& row : panel->allRows)
    if (row.patientId() == patientId) rows.push_back(&row);
  if (rows.empty()) return finish();
  const QueueRow& first = *rows.front();
  field(first.patientId());
  field(first.patientName());
  field(first.mrn());
  field(first.age);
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
    endRecord();
  }
  return finish();
}

}  // extern "C"
