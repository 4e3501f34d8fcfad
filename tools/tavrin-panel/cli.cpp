/*
 * Turns command-line words into a checked CliCommand and then runs it, writing results to one
 * stream and complaints to another. parseArguments does no output: it returns either a command or
 * an error message, and it settles which options may appear together. runCommand relies on those
 * checks, sends commands with an imported panel to their own writers, and builds the panel from
 * the seed for the queue, row, roster and panel output here. The int it returns is the exit
 * status, 0 for success and 1 where a row or an outreach log cannot be had.
 */
#include "cli.h"

#include <charconv>
#include <ostream>

#include "fhir_command.h"
#include "imported_output.h"
#include "logged_steps.h"
#include "mailing_output.h"
#include "outreach_output.h"
#include "panel_json.h"
#include "tavrin/base/calendar_day.h"
#include "tavrin/imported/imported_panel.h"
#include "tavrin/queue/panel_cache.h"
#include "tavrin/queue/queue_csv.h"
#include "tavrin/queue/row_details.h"
#include "tavrin/queue/row_lookup.h"
#include "tavrin/queue/row_sort.h"
#include "tavrin/queue/seed.h"
#include "tavrin/queue/shown_rows.h"
#include "tavrin/worklist/step_choices.h"
#include "text_output.h"

namespace tavrin {

// The status names, the sort keys and the table's default of 200 rows are repeated here by hand. A
// change in parseArguments or writeQueue has to be carried over to this text and to the error
// messages that list the same words.
const char* const usageText =
    "usage: tavrin-panel <command> [options]\n"
    "       tavrin-panel --help | --version\n"
    "\n"
    "commands:\n"
    "  queue     the work queue as the workbench selects it\n"
    "            [--seed S | --db PANEL [--as-of YYYY-MM-DD] [--valuesets FILE]]\n"
    "            [--status all|actionable|overdue|due|unknown|satisfied]\n"
    "            [--site all|CODE] [--search TEXT] [--sort KEY|-KEY]\n"
    "            [--format table|csv|json|mailing-csv] [--limit N]\n"
    "            [--outreach-db PATH [--today YYYY-MM-DD]]  adds each row's latest outreach kind and date\n"
    "            --status needs_action|scheduled|deferred|completed_elsewhere (with --outreach-db):\n"
    "            the actionable rows that no outreach step handles (appointments passed among\n"
    "            them), or those a step handles, as of --today (the local date unless told)\n"
    "            --sort (a seed's panel only): patient, site, status, risk, priority, dueBy,\n"
    "            lastEvidenceOn, daysOverdue, latestStep, pcp or department, ascending, or\n"
    "            descending after a '-'; stable, rows without a value last\n"
    "            mailing-csv: one line per patient with a gap in the choice, as the workbench\n"
    "            exports it (a seed's panel only; every patient, so no --limit)\n"
    "  row       every value of one row (ID as p-0009-BREAST), one per line\n"
    "            [--seed S | --db PANEL [--as-of YYYY-MM-DD] [--valuesets FILE]] [--format table|json] ID\n"
    "  roster    the panel's patients in name order\n"
    "            [--seed S | --db PANEL [--as-of YYYY-MM-DD]] [--format table|csv|json]\n"
    "  panel     the whole panel as one JSON object   [--seed S]\n"
    "  patients  the 1000 patients with their charts as JSON  [--seed S]\n"
    "  outreach  the events of an outreach log in the order recorded, voided ones with their void\n"
    "            --db PATH [--seed S] [--format table|csv|json]\n"
    "  import    read a clinic's FHIR R4 export (Bundles or Bulk Data NDJSON) into a panel store\n"
    "            --db PANEL [--name NAME] FILE|FOLDER...\n"
    "  measure   a quality measure over an imported panel, per patient and in sum\n"
    "            --db PANEL --measure breast|colorectal|cervical|lung [--period YYYY]\n"
    "            [--valuesets FILE] [--format table|csv|json|fhir]\n"
    "  fhir      the synthetic panel as a FHIR R4 Bundle, or Bulk Data NDJSON files in DIR\n"
    "            [--seed S] [--patients N] [--history VISITS] [--ndjson DIR]\n"
    "\n"
    "--db PANEL reads an imported panel instead of a seed's: its rows are the\n"
    "breast, colorectal, cervical and lung measures' gaps as of the date given\n"
    "(today unless told), with value sets from FILE or the project's own.\n"
    "The seed is read like the workbench's seed field: whole numbers 0 to 1000000000,\n"
    "fractions cut off, anything unreadable is 0. --limit caps the rows written\n"
    "(the table shows 200 unless told otherwise). A row's table prints a null value as\n"
    "null; its JSON has null. A row id the panel does not have exits with status 1.\n"
    "Outreach logs are opened read-only; one that cannot be read exits with status 1.\n";

namespace {

// These statuses can be chosen without an outreach log. The ones that depend on logged steps are
// left out and recognised by isStepChoice, because parseArguments demands a log for them.
constexpr std::string_view queueStatuses[] = {"all", "actionable", "overdue", "due", "unknown", "satisfied"};

bool isQueueStatus(std::string_view status) {
  return std::find(std::begin(queueStatuses), std::end(queueStatuses), status) != std::end(queueStatuses) ||
         isStepChoice(status);
}

// A failed parse has no command and a message; a successful one has a command and an empty
// message.
CliParse fail(std::string message) { return {std::nullopt, std::move(message)}; }

// Table cells are std::string, and a string_view can't be joined to one with +, hence this short
// conversion.
std::string str(std::string_view v) { return std::string(v); }

// The rows are chosen and sorted in full before any limit applies, so a limit keeps the first rows
// of the sorted order.
int writeQueue(const CliCommand& c, std::ostream& out, std::ostream& err) {
  const PanelPtr panel = buildPanel(c.seed);
  OutreachSteps steps;
  // Without a log the steps stay empty. A log that cannot be read ends the command before anything
  // is written to out.
  if (!c.outreachDb.empty()) {
    auto logged = readLoggedSteps(c, err);
    if (!logged) return 1;
    steps = std::move(*logged);
  }
  RowList rows = shownRows(*panel, c.search, c.status, c.site, steps);
  // With no sort given, or one that does not parse, the default RowSort applies. The steps go
  // along because latestStep is one of the keys.
  sortRows(rows, readRowSort(c.sort).value_or(RowSort{}), steps);
  // This comes before the outreach branch, so that a mailing export with a log still yields the
  // mailing format. It takes all rows, which is why parseArguments refuses a limit with it.
  if (c.format == OutputFormat::mailingCsv) {
    writeMailing(rows, steps, out);
    return 0;
  }
  if (!c.outreachDb.empty()) return writeQueueWithOutreach(c, rows, out, err);
  // Just the table has a default cap; CSV and JSON write all rows unless told otherwise. A limit
  // of 0 counts as given and yields no rows.
  const std::size_t cap = c.limit.value_or(c.format == OutputFormat::table ? 200 : rows.size());
  // Clamping keeps the loops and span.first below within the list: a limit of 500 on 120 rows
  // gives 120.
  const std::size_t count = std::min(cap, rows.size());

  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (std::size_t i = 0; i < count; ++i) array.push_back(toJson(*rows[i]));
    out << dumpJson(array) << '\n';
    return 0;
  }
  if (c.format == OutputFormat::csv) {
    std::string csv;
    writeQueueCsv(std::span(rows).first(count), csv);
    out << csv;
    return 0;
  }
  // The heading counts all matching rows, not the capped number, so it can exceed the lines in the
  // table.
  out << groupThousands(panelSize) << " patients \u00b7 " << groupThousands(static_cast<long long>(rows.size()))
      << " rows shown\n\n";
  if (rows.empty()) {
    out << "No rows match your filters.\n";
    return 0;
  }
  std::vector<std::vector<std::string>> cells;
  for (std::size_t i = 0; i < count; ++i) {
    const QueueRow& r = *rows[i];
    cells.push_back(
        {str(r.patientName()) + "  " + str(r.mrn()) + " \u00b7 " + std::to_string(r.age) + str(sexText(r.sex)),
         str(r.siteLabel()) + "  " + str(r.siteCode()), str(statusLabel(r.status)), std::to_string(r.priorityScore),
         str(r.riskContext())});
  }
  out << textTable({"PATIENT", "SITE", "STATUS", "PRIORITY", "RISK / ELIGIBILITY"}, cells);
  // With 950 matches and no limit this reads "Showing first 200 of 950 rows."; when all rows fit,
  // nothing is added.
  if (count < rows.size())
    out << "\nShowing first " << groupThousands(static_cast<long long>(count)) << " of "
        << groupThousands(static_cast<long long>(rows.size())) << " rows.\n";
  return 0;
}

int writeRow(const CliCommand& c, std::ostream& out, std::ostream& err) {
  const PanelPtr panel = buildPanel(c.seed);
  const QueueRow* row = findRow(*panel, c.rowId);
  // An unknown id is an error with status 1, unlike a queue filter without matches, which succeeds
  // with an empty result.
  if (!row) {
    err << "tavrin-panel: no row '" << c.rowId << "' in the panel of seed " << c.seed << "\n";
    return 1;
  }
  const std::vector<RowDetail> details = rowDetails(*row);
  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    // A negative item number means the detail belongs to no numbered item. JSON gives null for it
    // and the table leaves the cell blank, while a missing value is null in JSON and the word null
    // in the table.
    for (const RowDetail& d : details)
      array.push_back({{"group", d.group},
                       {"item", d.item < 0 ? Json(nullptr) : Json(d.item)},
                       {"field", d.field},
                       {"value", d.value ? Json(*d.value) : Json(nullptr)}});
    out << dumpJson(array) << '\n';
    return 0;
  }
  std::vector<std::vector<std::string>> cells;
  for (const RowDetail& d : details)
    cells.push_back({str(d.group), d.item < 0 ? "" : std::to_string(d.item), str(d.field), d.value.value_or("null")});
  out << textTable({"GROUP", "ITEM", "FIELD", "VALUE"}, cells);
  return 0;
}

int writeRoster(const CliCommand& c, std::ostream& out) {
  const PanelPtr panel = buildPanel(c.seed);
  // The patients are derived from the panel's rows rather than generated again, so the roster
  // agrees with the queue of the same seed.
  const std::vector<RosterEntry> entries = rosterEntries(panel->allRows);
  if (c.format == OutputFormat::json) {
    Json array = Json::array();
    for (const RosterEntry& e : entries) array.push_back(toJson(e));
    out << dumpJson(array) << '\n';
  } else if (c.format == OutputFormat::csv) {
    // These names must keep the order of the fields written in the loop below, as nothing else
    // ties them together.
    out << csvRecord({"patientId", "name", "mrn", "age", "dept", "pcp"});
    for (const RosterEntry& e : entries)
      out << csvRecord({str(e.patientId), str(e.name), str(e.mrn), std::to_string(e.age), str(e.dept), str(e.pcp)});
  } else {
    out << groupThousands(static_cast<long long>(entries.size())) << " patients on the local panel\n\n";
    std::vector<std::vector<std::string>> cells;
    for (const RosterEntry& e : entries)
      cells.push_back({str(e.name), str(e.mrn), std::to_string(e.age), str(e.dept), str(e.pcp)});
    out << textTable({"NAME", "MRN", "AGE", "DEPARTMENT", "PCP"}, cells);
  }
  return 0;
}

}  // namespace

// Reads the arguments from left to right and stops at the first error. Each value is checked on
// its own in the loop; rules between options wait until the loop is done, since options may come
// in any order.
CliParse parseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return fail("missing command");
  CliCommand c;
  c.name = args[0];
  // Whatever follows is ignored, so help is shown even beside arguments that would be refused.
  if (c.name == "--help" || c.name == "-h" || c.name == "help") {
    c.name = "help";
    return {c, {}};
  }
  if (c.name == "--version") {
    if (args.size() > 1) return fail("--version takes no arguments");
    c.name = "version";
    return {c, {}};
  }
  if (c.name != "queue" && c.name != "row" && c.name != "roster" && c.name != "panel" && c.name != "patients" &&
      c.name != "outreach")
    return fail("unknown command '" + c.name + "'");

  const bool isQueue = c.name == "queue";
  const bool isRow = c.name == "row";
  const bool isOutreach = c.name == "outreach";
  const bool hasFormat = isQueue || isRow || isOutreach || c.name == "roster";
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Help wins over anything after it, but an error further left is reported first. After an
    // option that takes a value it is that value: "queue --search --help" searches for the text
    // --help.
    if (option == "--help" || option == "-h") {
      c.name = "help";
      return {c, {}};
    }
    // A word without a leading dash is the row id. Option values don't get here because they are
    // consumed with their option: in "row --seed 7 p-0009-BREAST" the 7 is skipped and the id is
    // read next.
    if (isRow && !option.starts_with('-')) {
      if (!c.rowId.empty()) return fail("row takes one row id, not '" + c.rowId + "' and '" + option + "'");
      c.rowId = option;
      continue;
    }
    // For these commands --db names an imported panel; for outreach it names a log.
    const bool takesPanel = isQueue || isRow || c.name == "roster";
    const bool known =
        option == "--seed" || (hasFormat && option == "--format") ||
        (takesPanel && (option == "--db" || option == "--as-of" || option == "--valuesets")) ||
        (isQueue && (option == "--status" || option == "--site" || option == "--search" || option == "--limit" ||
                     option == "--outreach-db" || option == "--sort" || option == "--today")) ||
        (isOutreach && option == "--db");
    if (!known) return fail("unknown option '" + option + "' for " + c.name);
    if (i + 1 >= args.size()) return fail("missing value for " + option);
    // The next word is taken even if it starts with a dash, which lets "--sort -priority" ask for
    // descending order. When an option is repeated, the last value stands.
    const std::string& value = args[++i];

    if (option == "--seed") {
      c.seed = sanitizeSeed(value);
      // Recorded apart from the number, so that a given seed can be told from the default even
      // when the two are equal.
      c.seedGiven = true;
    } else if (option == "--db" && takesPanel) {
      if (value.empty()) return fail("--db takes the path of an imported panel");
      c.panelDb = value;
    } else if (option == "--as-of") {
      // The day is parsed just to check it; the command keeps the text.
      if (!parseDay(value)) return fail("--as-of takes a date as YYYY-MM-DD, not '" + value + "'");
      c.asOf = value;
    } else if (option == "--valuesets") {
      if (value.empty()) return fail("--valuesets takes the path of a FHIR Bundle of ValueSets");
      c.valueSetsFile = value;
    } else if (option == "--db" || option == "--outreach-db") {
      if (value.empty()) return fail(option + " takes the path of an outreach log");
      c.outreachDb = value;
    } else if (option == "--format") {
      // The order matters: row is turned away after table and json, so it can't reach csv, and
      // mailing-csv is accepted for queue alone.
      if (value == "table") c.format = OutputFormat::table;
      else if (value == "json") c.format = OutputFormat::json;
      else if (isRow) return fail("unknown format '" + value + "' for row (table or json)");
      else if (value == "csv") c.format = OutputFormat::csv;
      else if (value == "mailing-csv" && isQueue) c.format = OutputFormat::mailingCsv;
      else
        return fail("unknown format '" + value +
                    (isQueue ? "' (table, csv, json or mailing-csv)" : "' (table, csv or json)"));
    } else if (option == "--status") {
      if (!isQueueStatus(value))
        return fail("unknown status '" + value +
                    "' (all, actionable, overdue, due, unknown, satisfied, needs_action, scheduled, deferred or "
                    "completed_elsewhere)");
      c.status = value;
    } else if (option == "--sort") {
      // Checked here but stored as text; writeQueue parses it again.
      if (!readRowSort(value))
        return fail("unknown sort '" + value +
                    "' (patient, site, status, risk, priority, dueBy, lastEvidenceOn, daysOverdue, latestStep, pcp "
                    "or department; -KEY for descending)");
      c.sort = value;
    } else if (option == "--today") {
      if (!parseDay(value)) return fail("--today takes a date as YYYY-MM-DD, not '" + value + "'");
      c.today = value;
    } else if (option == "--site") {
      // A negative index marks an unknown code, and "all" is let through first because it is a
      // choice, not a code.
      if (value != "all" && siteIndexOf(value) < 0) return fail("unknown site '" + value + "'");
      c.site = value;
    } else if (option == "--search") {
      c.search = value;
    } else if (option == "--limit") {
      std::size_t n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // The whole text must be a number: "12x" stops at the x, while "-5", an empty value and a
      // number too large for size_t set an error code.
      if (ec != std::errc() || end != value.data() + value.size())
        return fail("--limit takes a whole number of rows, not '" + value + "'");
      c.limit = n;
    }
  }
  if (isRow && c.rowId.empty()) return fail("missing row id for row");
  if (isOutreach && c.outreachDb.empty()) return fail("outreach needs --db PATH");
  // From here on the options are checked against each other.
  if (!c.panelDb.empty() && c.seedGiven) return fail("--seed and --db choose a panel each: give one");
  if (c.panelDb.empty() && (!c.asOf.empty() || !c.valueSetsFile.empty()))
    return fail("--as-of and --valuesets go with --db PANEL");
  if (!c.panelDb.empty() && !c.outreachDb.empty()) return fail("--outreach-db goes with a seed's panel");
  // This comes before the check for a missing log. Otherwise a user with --db would be told to add
  // --outreach-db, which the check above refuses beside --db.
  if (isStepChoice(c.status) && !c.panelDb.empty())
    return fail("--status " + c.status + " goes with a seed's panel and --outreach-db PATH, not --db");
  if (isStepChoice(c.status) && c.outreachDb.empty())
    return fail("--status " + c.status + " reads the rows' outreach steps: give --outreach-db PATH");
  if (!c.today.empty() && c.outreachDb.empty()) return fail("--today goes with --outreach-db PATH");
  if (!c.sort.empty() && !c.panelDb.empty()) return fail("--sort goes with a seed's panel, not --db");
  if (c.format == OutputFormat::mailingCsv && !c.panelDb.empty())
    return fail("--format mailing-csv goes with a seed's panel, not --db");
  // This tests whether a limit was given, so even --limit 0 is refused.
  if (c.format == OutputFormat::mailingCsv && c.limit)
    return fail("--format mailing-csv writes every patient of the choice: leave out --limit");
  return {c, {}};
}

// Expects a command that parseArguments accepted; names and option combinations are not checked
// again here.
int runCommand(const CliCommand& c, std::ostream& out, std::ostream& err) {
  if (c.name == "help") {
    out << usageText;
    return 0;
  }
  if (c.name == "version") {
    out << "tavrin-panel " << TAVRIN_VERSION << '\n';
    return 0;
  }
  // Must come before the seed's commands, which share these three names and would ignore the
  // imported panel.
  if (!c.panelDb.empty()) {
    if (c.name == "queue") return writeImportedQueue(c, out, err);
    if (c.name == "row") return writeImportedRow(c, out, err);
    if (c.name == "roster") return writeImportedRoster(c, out, err);
  }
  if (c.name == "queue") return writeQueue(c, out, err);
  if (c.name == "outreach") return writeOutreach(c, out, err);
  if (c.name == "row") return writeRow(c, out, err);
  if (c.name == "roster") return writeRoster(c, out);
  if (c.name == "panel") {
    out << dumpJson(panelJson(*buildPanel(c.seed))) << '\n';
    return 0;
  }
  // What remains is patients, so a new command needs its own branch above or it would print this
  // list. The array is built in full before it is written.
  Json array = Json::array();
  for (int i = 0; i < panelSize; ++i) array.push_back(toJson(synthesizePatient(i, c.seed)));
  out << dumpJson(array) << '\n';
  return 0;
}

}  // namespace tavrin
