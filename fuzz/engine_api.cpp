// The engine's C interface driven by a sequence of calls decoded from the
// input: panels of a few small seeds opened and closed, input buffers of any
// size (past the limit included), outreach steps set from well-formed and
// malformed records, and queries whose lengths may reach past the input or
// wrap around in 32 bits. Every answer must be the documented one: a failure
// value, or output that reads as whole records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/engine_module/engine_api.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A length: mostly small, sometimes any 32-bit value, so that sums can wrap.
  std::uint32_t length() {
    const std::uint8_t kind = byte();
    if (kind < 0xC0) return kind % 48;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }
  template <typename T, std::size_t N>
  const T& pick(const T (&choices)[N]) {
    return choices[byte() % N];
  }
  std::string_view take(std::size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    const std::string_view s(reinterpret_cast<const char*>(data_) + at_, n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The output of a call that writes records: whole records, each closed by U+001E.
std::vector<std::string> recordsOf(std::uint32_t length) {
  const std::string text(tavrin_output(), length);
  if (length > 0) check(text.back() == '\x1e');
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('\x1e', start)) != std::string::npos; start = at + 1)
    records.push_back(text.substr(start, at - start));
  return records;
}

// Whole records of counts: the choice counts of a known panel, whose step
// choices split the actionable rows.
void checkChoiceCounts(std::uint32_t length) {
  const std::vector<std::string> records = recordsOf(length);
  check(records.size() == 5 && records[0].starts_with("actionable\x1f"));
  long long actionable = 0, split = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const long long count = std::stoll(records[i].substr(records[i].find('\x1f') + 1));
    (i == 0 ? actionable : split) += count;
  }
  check(actionable == split);
}

// Step records from the fuzz input, and whether the engine must take them.
struct StepsInput {
  std::string today, records;
  bool valid = true;
};

StepsInput stepsInput(Bytes& in) {
  static constexpr std::string_view days[] = {"2026-05-20", "2026-06-01", "2026-02-30", "", "2026-5-20"};
  static constexpr std::string_view rows[] = {"p-0009-BREAST", "p-0001-LEUKEMIA", "p-0002-LUNG", "p-0030-CRC", "", "x"};
  static constexpr std::string_view kinds[] = {
      "scheduled", "deferred", "completed_elsewhere", "note", "contacted", "letter_sent", "declined", ""};
  static constexpr std::string_view dates[] = {"", "2026-06-01", "2026-05-01", "2026-05-20", "2026-13-01"};
  StepsInput s;
  s.today = in.pick(days);
  s.valid = s.today.size() == 10 && s.today != "2026-02-30";
  const int count = in.byte() % 6;
  for (int i = 0; i < count; ++i) {
    const std::string_view row = in.pick(rows), kind = in.pick(kinds), date = in.pick(dates);
    const bool dated = kind == "scheduled" || kind == "deferred" || kind == "completed_elsewhere";
    s.valid = s.valid && !row.empty() && !kind.empty() && date != "2026-13-01" && (!date.empty() || !dated);
    s.records.append(row).append("\x1f").append(kind).append("\x1f").append(date).append("\x1f");
    s.records += std::to_string(in.byte());
    if (i + 1 < count || in.byte() & 1) s.records += '\x1e';
  }
  if (in.byte() == 0xFF) {  // now and then, bytes as they come
    s.records.append(in.take(in.byte()));
    s.valid = false;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  std::vector<std::int32_t> handles;
  std::uint32_t inputSize = 0;  // bytes the caller may write and name
  const auto handle = [&]() -> std::int32_t {
    const std::uint8_t b = in.byte();
    if (b >= 0xF0 || handles.empty()) return static_cast<std::int32_t>(b) - 0xF8;  // unknown or negative ones too
    return handles[b % handles.size()];
  };
  const auto known = [&](std::int32_t h) {
    for (std::int32_t open : handles)
      if (open == h) return true;
    return false;
  };
  // Lengths within what this run asked for are read; lengths past the limit
  // are past any buffer and refused. (The buffer may be larger than asked.)
  const auto within = [&](std::uint64_t total) { return total <= inputSize; };
  const auto past = [](std::uint64_t total) { return total > tavrin_input_limit; };

  for (int calls = 0; calls < 64 && !in.empty(); ++calls) {
    switch (in.byte() % 12) {
      case 0: {  // seeds 0 … 2 stay in the panel cache
        const std::int32_t h = tavrin_open_panel(in.byte() % 3);
        check(h >= 0);
        handles.push_back(h);
        break;
      }
      case 1: {
        const std::int32_t h = handle();
        tavrin_close_panel(h);
        std::erase(handles, h);
        break;
      }
      case 2: {
        const std::uint8_t b = in.byte();
        const std::uint32_t requested = b < 0xF0 ? b : (b & 1 ? 0xFFFFFFFFu : tavrin_input_limit + 1);
        std::uint8_t* at = tavrin_input(requested);
        if (requested > tavrin_input_limit) {
          check(at == nullptr);
        } else {
          check(at != nullptr);
          inputSize = requested;
          const std::string_view bytes = in.take(requested);
          std::memcpy(at, bytes.data(), bytes.size());
        }
        break;
      }
      case 3: {
        const std::uint32_t length = in.length();
        const std::uint32_t seed = tavrin_sanitize_seed(length);
        if (within(length)) check(seed <= 1000000000u);
        if (past(length)) check(seed == tavrin_bad_seed);
        break;
      }
      case 4: {
        const std::int32_t h = handle();
        // The roster with no search text writes every patient.
        const auto wholeRoster = [](std::int32_t panel) { return tavrin_roster(panel, 0); };
        for (std::uint32_t (*call)(std::int32_t) :
             {+tavrin_status_counts, +tavrin_site_options, +wholeRoster, +tavrin_choice_counts, +tavrin_site_counts}) {
          const std::uint32_t length = call(h);  // each call replaces the output
          check((length > 0) == known(h));
          recordsOf(length);
        }
        // A search text or a patient id from the input: nothing for an
        // unknown panel or a length past any buffer.
        for (auto* call : {tavrin_roster, tavrin_patient}) {
          const std::uint32_t length = in.length();
          const std::uint32_t written = call(h, length);
          if (!known(h) || past(length)) check(written == 0);
          recordsOf(written);
        }
        check(recordsOf(tavrin_shown_row_fields()).size() == 2);
        if (known(h)) checkChoiceCounts(tavrin_choice_counts(h));
        break;
      }
      case 5: {
        // The sort read from the input may name no key (0); without one the
        // choice is always answered.
        const std::int32_t h = handle();
        const std::uint32_t q = in.length(), status = in.length(), site = in.length(), sort = in.length(),
                            limit = in.byte();
        const std::uint64_t choice = std::uint64_t{q} + status + site, total = choice + sort;
        for (const std::uint32_t sortLength : {sort, 0u}) {
          const std::uint32_t length = tavrin_shown_rows(h, q, status, site, sortLength, limit);
          const std::vector<std::string> records = recordsOf(length);
          if (!known(h) || past(sortLength ? total : choice)) check(length == 0);
          if (records.empty()) {
            check(sortLength || !known(h) || !within(choice));
            continue;
          }
          check(records.size() <= std::size_t{limit} + 1);
          const std::size_t rows = std::stoul(records[0]);
          check(records.size() == 1 + std::min<std::size_t>(limit, rows));
        }
        break;
      }
      case 6: {  // the queue's CSV and the mailing file
        const std::int32_t h = handle();
        const std::uint32_t q = in.length(), status = in.length(), site = in.length(), sort = in.byte() & 1;
        const std::uint64_t total = std::uint64_t{q} + status + site + sort;
        for (auto* call : {tavrin_export_csv, tavrin_mailing_csv}) {
          const std::uint32_t length = call(h, q, status, site, sort);
          if (!known(h) || past(total)) check(length == 0);
          else if (within(total) && !sort) check(length > 0);
          if (length > 0) check(std::string_view(tavrin_output(), length).ends_with("\r\n"));
        }
        break;
      }
      case 7: {
        const std::int32_t h = handle();
        const std::uint32_t length = in.length();
        const std::uint32_t written = tavrin_row_details(h, length);
        if (!known(h) || past(length)) check(written == 0);
        recordsOf(written);
        break;
      }
      case 8: {  // outreach steps: taken whole when well formed, else refused
        const std::int32_t h = handle();
        const StepsInput steps = stepsInput(in);
        const std::string text = steps.today + steps.records;
        std::memcpy(tavrin_input(static_cast<std::uint32_t>(text.size())), text.data(), text.size());
        inputSize = std::max<std::uint32_t>(inputSize, static_cast<std::uint32_t>(text.size()));
        const std::uint32_t set = tavrin_set_outreach(h, static_cast<std::uint32_t>(steps.today.size()),
                                                      static_cast<std::uint32_t>(steps.records.size()));
        if (!known(h)) check(set == 0);
        else if (steps.valid) check(set == 1);
        if (known(h)) checkChoiceCounts(tavrin_choice_counts(h));
        // Lengths from the input too, which may reach past it.
        const std::uint32_t today = in.length(), records = in.length();
        const std::uint32_t any = tavrin_set_outreach(h, today, records);
        if (!known(h) || past(std::uint64_t{today} + records)) check(any == 0);
        break;
      }
      case 9: {  // the mailing file's name and row ids
        const std::uint32_t status = in.length(), site = in.length(), date = in.length();
        const std::uint32_t name = tavrin_mailing_file_name(status, site, date);
        if (past(std::uint64_t{status} + site + date)) check(name == 0);
        if (name > 0) check(std::string_view(tavrin_output(), name).ends_with(".csv"));
        const std::int32_t h = handle();
        const std::uint32_t ids = tavrin_mailing_row_ids(h, status, site, date);
        if (!known(h) || past(std::uint64_t{status} + site + date)) check(ids == 0);
        for (const std::string& record : recordsOf(ids))
          check(record.starts_with("p-") && record.find('\x1f') == std::string::npos);
        break;
      }
      default: {  // a row id that the panel has, so that details are read
        const std::int32_t h = handle();
        static constexpr std::string_view ids[] = {"p-0009-BREAST", "p-0001-LEUKEMIA", "p-0001-BREAST", "p-0002-LUNG"};
        const std::string_view id = ids[in.byte() % 4];
        std::memcpy(tavrin_input(static_cast<std::uint32_t>(id.size())), id.data(), id.size());
        inputSize = std::max<std::uint32_t>(inputSize, static_cast<std::uint32_t>(id.size()));
        recordsOf(tavrin_row_details(h, static_cast<std::uint32_t>(id.size())));
        break;
      }
    }
  }
  for (std::int32_t h : handles) tavrin_close_panel(h);
  return 0;
}
