/*
 * Answers the outreach commands by reading JSON arguments into the log's types, calling the
 * OutreachService once and turning what comes back into a BridgeReply. Arguments are checked
 * before the log is called, so a refused argument changes nothing there. A log failure takes two
 * forms: the two reads answer ok with available false and the reason, while recording, voiding and
 * exporting refuse the call with the error. The seed variant only works out the panel's key, then
 * takes the same path as a panel whose key was passed in.
 */
#include "bridge/outreach_commands.h"

#include <cmath>
#include <string>
#include <vector>

#include "tavrin/outreach/outreach_json.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;
using outreach::OutreachEvent;

BridgeReply refused(BridgeError error) { return refusedReply(error); }

// An argument that is missing or of the wrong type.
BridgeError badArgument(const char* name, std::string text) { return {ErrorCode::badArgument, name, std::move(text)}; }

// A whole seed of the panel range, from a JSON number.
std::optional<std::uint32_t> seedOf(const Json& args) {
  const auto it = args.find("seed");
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double seed = it->get<double>();
  // The range is checked while the value is still a double, since converting one outside the range
  // of uint32_t is undefined. 7 and 7.0 both give 7, 7.5 and -1 give nothing, and 1000000000
  // itself is accepted.
  if (!std::isfinite(seed) || seed != std::floor(seed) || seed < 0 || seed > 1e9) return std::nullopt;
  return static_cast<std::uint32_t>(seed);
}

// A text argument: nothing when it is absent or null, or the complaint when
// it is something else.
std::optional<BridgeError> textArgument(const Json& args, const char* name, std::string& into) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return badArgument(name, std::string(name) + " must be a text");
  into = it->get<std::string>();
  return std::nullopt;
}

// The step's kind, note and date, or the complaint.
std::optional<BridgeError> stepArguments(const Json& args, outreach::OutreachStep& step) {
  // Only the type of kind is checked here: any text, even an empty one, goes on to the log. After
  // a complaint the step may be partly filled, so callers drop it.
  const auto kind = args.find("kind");
  if (kind == args.end() || !kind->is_string()) return badArgument("kind", "kind must be a text");
  step.kind = kind->get<std::string>();
  if (auto problem = textArgument(args, "note", step.note)) return problem;
  std::string date;
  if (auto problem = textArgument(args, "date", date)) return problem;
  // An empty date field is no date.
  if (!date.empty()) step.date = std::move(date);
  return std::nullopt;
}

// Points into args instead of copying, so the result holds only while args lives unchanged. Null
// covers both a missing rowId and one that is not a text.
const std::string* rowIdOf(const Json& args) {
  const auto row = args.find("rowId");
  return row != args.end() && row->is_string() ? &row->get_ref<const std::string&>() : nullptr;
}

Json unavailable(const std::string& reason) { return {{"available", false}, {"reason", reason}}; }

Json eventsJson(const std::vector<OutreachEvent>& events) {
  Json list = Json::array();
  for (const OutreachEvent& e : events) list.push_back(outreach::outreachEventJson<Json>(e));
  return list;
}

// Success is told by the presence of the event, not by an empty error text.
BridgeReply recorded(const outreach::OutreachStore::Recorded& done) {
  if (!done.event) return refused(outreachError(done.fault, done.field, done.error));
  return {true, outreach::outreachEventJson<Json>(*done.event)};
}

BridgeReply recordRows(OutreachService& log, const outreach::PanelKey& panel, const Json& args) {
  const auto ids = args.find("rowIds");
  const char* const notTexts = "rowIds must be a list of texts";
  if (ids == args.end() || !ids->is_array()) return refused(badArgument("rowIds", notTexts));
  if (ids->empty()) return refused(badArgument("rowIds", "rowIds must name at least one row"));
  outreach::OutreachStep step;
  if (auto problem = stepArguments(args, step)) return refused(*problem);
  std::vector<std::string> rowIds;
  rowIds.reserve(ids->size());
  // Every id is read before the log is called, so one that is not a text, as in ["a", 5], refuses
  // the whole list with no row recorded. Duplicates are passed on as they come.
  for (const Json& id : *ids) {
    if (!id.is_string()) return refused(badArgument("rowIds", notTexts));
    rowIds.push_back(id.get<std::string>());
  }
  const auto done = log.recordRows(panel, rowIds, step);
  if (!done.error.empty()) return refused(outreachError(done.fault, done.field, done.error));
  return {true, {{"recorded", done.events.size()}}};
}

}  // namespace

BridgeReply outreachCommand(OutreachService& log, const outreach::PanelKey& panel, OutreachCommand command,
                            const Json& args) {
  switch (command) {
    case OutreachCommand::forPanel: {
      const auto steps = log.forPanel(panel);
      if (!steps.error.empty()) return {true, unavailable(steps.error)};
      return {true,
              {{"available", true}, {"latest", eventsJson(steps.latest)}, {"current", eventsJson(steps.current)}}};
    }
    case OutreachCommand::forRow: {
      const std::string* rowId = rowIdOf(args);
      if (!rowId) return refused(badArgument("rowId", "rowId must be a text"));
      const auto read = log.forRow(panel, *rowId);
      if (!read.error.empty()) return {true, unavailable(read.error)};
      return {true, {{"available", true}, {"events", eventsJson(read.events)}}};
    }
    case OutreachCommand::record: {
      const std::string* rowId = rowIdOf(args);
      if (!rowId) return refused(badArgument("rowId", "rowId must be a text"));
      outreach::OutreachStep step;
      if (auto problem = stepArguments(args, step)) return refused(*problem);
      return recorded(log.record({panel, *rowId, step.kind, step.date, step.note}));
    }
    case OutreachCommand::recordRows: return recordRows(log, panel, args);
    case OutreachCommand::voidEntry: {
      const std::string* rowId = rowIdOf(args);
      if (!rowId) return refused(badArgument("rowId", "rowId must be a text"));
      const auto id = args.find("eventId");
      // A missing or non-numeric eventId becomes 0, which the lower bound then refuses with the
      // same message as 0 or 2.5. The upper bound 9e15 lies below 2^53 (about 9.007e15), so every
      // whole number accepted is exact as a double and fits std::int64_t.
      const double eventId = id != args.end() && id->is_number() ? id->get<double>() : 0;
      if (!std::isfinite(eventId) || eventId != std::floor(eventId) || eventId < 1 || eventId > 9e15)
        return refused(badArgument("eventId", "eventId must be a whole number from 1"));
      std::string reason;
      // A missing or null reason reaches the log as an empty text.
      if (auto problem = textArgument(args, "reason", reason)) return refused(*problem);
      return recorded(log.voidEntry(panel, *rowId, static_cast<std::int64_t>(eventId), reason));
    }
  }
  // Each case above returns, so only a value outside the enumerators gets here.
  return refused({ErrorCode::notFound, "", "unknown outreach command"});
}

BridgeReply seedOutreachCommand(OutreachService& log, OutreachCommand command, const Json& args) {
  const auto seed = seedOf(args);
  if (!seed) return refused(badArgument("seed", "seed must be a whole number from 0 to 1000000000"));
  return outreachCommand(log, outreach::seedPanel(*seed), command, args);
}

BridgeReply outreachCsv(OutreachService& log) {
  auto exported = log.exportCsv();
  if (!exported.error.empty()) return refused(outreachError(exported.fault, "", std::move(exported.error)));
  return {true, std::move(exported.csv)};
}

}  // namespace tavrin::desktop
