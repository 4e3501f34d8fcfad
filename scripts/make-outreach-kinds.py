#!/usr/bin/env python3
"""Writes the outreach kinds, their date rules, the text limits and the texts from one data file.

Usage: scripts/make-outreach-kinds.py [--check] [--out DIR]

Reads workbench/registry/data/outreach-kinds.json and writes
  workbench/registry/include/tavrin/registry/outreach_kinds.h   C++ constant tables
  outreach/outreach_check_sql.h                                 the log's CHECK lists for its SQL
  workbench/views/outreachKinds.ts                              the page's tables
  workbench/views/tests/outreach_rules.json                     what the page tests' fake host checks by
under the project's root, or under DIR. --check writes them to a temporary folder and fails,
naming the files, unless they equal the checked-in ones.
"""
import filecmp
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join("workbench", "registry", "data", "outreach-kinds.json")
CPP_OUT = os.path.join("workbench", "registry", "include", "tavrin", "registry", "outreach_kinds.h")
SQL_OUT = os.path.join("outreach", "outreach_check_sql.h")
TS_OUT = os.path.join("workbench", "views", "outreachKinds.ts")
FAKE_HOST_OUT = os.path.join("workbench", "views", "tests", "outreach_rules.json")
BOUNDS = {"todayOrLater", "afterToday", "todayOrEarlier"}
MADE_BY = "Written by scripts/make-outreach-kinds.py from " + DATA + "; do not edit."


def load():
    with open(os.path.join(ROOT, DATA), encoding="utf-8") as f:
        data = json.load(f)
    names = [k["kind"] for k in data["kinds"]]
    if len(set(names)) != len(names):
        sys.exit("outreach-kinds.json: a kind is listed twice")
    for k in data["kinds"]:
        if "date" in k and k["date"]["bound"] not in BOUNDS:
            sys.exit("outreach-kinds.json: %s: unknown bound %s" % (k["kind"], k["date"]["bound"]))
    return data


def texts_of(data):
    """The texts with the limit and the kinds filled in; {what} and {date} stay for the caller."""
    longest = data["longestText"]
    texts = {}
    for name, text in data["texts"].items():
        texts[name] = text.replace("{longest}", "{:,}".format(longest)).replace(
            "{kinds}", ", ".join(k["kind"] for k in data["kinds"]))
    return texts


def refused_controls(data):
    """Code point ranges a note may not hold: C0 but the allowed ones, DEL and C1."""
    allowed = set(data["allowedControls"])
    ranges = []
    for c in list(range(0x00, 0x20)) + list(range(0x7F, 0xA0)):
        if c in allowed:
            continue
        if ranges and ranges[-1][1] == c - 1:
            ranges[-1][1] = c
        else:
            ranges.append([c, c])
    return ranges


def c_text(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cpp_header(data):
    texts = texts_of(data)
    out = ["#pragma once", "// " + MADE_BY, "// The outreach kinds, which of them take a date and on which side of today,",
           "// the longest note or void reason, the control characters they may not hold",
           "// and the log's texts about them.", "#include <cstddef>", "#include <cstdint>",
           "#include <string_view>", "", "namespace tavrin {", "",
           "// Where a kind's date must lie, seen from today; none for a kind without a date.",
           "enum class DateBound : std::uint8_t { none, todayOrLater, afterToday, todayOrEarlier };", "",
           "struct OutreachKindRule {", "  std::string_view kind;   // as stored",
           "  std::string_view label;  // as the page shows it", "  DateBound bound;",
           "  std::string_view dateLabel;  // the form's label of the date", 
           "  std::string_view missing;    // the date is not given",
           "  std::string_view outside;    // the date is on the wrong side of today", "};", "",
           "inline constexpr OutreachKindRule outreachKindRules[] = {"]
    for k in data["kinds"]:
        d = k.get("date")
        if d:
            out.append("    {%s, %s, DateBound::%s, %s, %s, %s}," % (
                c_text(k["kind"]), c_text(k["label"]), d["bound"], c_text(d["label"]), c_text(d["missing"]),
                c_text(d["outside"])))
        else:
            out.append("    {%s, %s, DateBound::none, {}, {}, {}}," % (c_text(k["kind"]), c_text(k["label"])))
    out += ["};", "", "// The rule of a kind as stored; none for a text that is no kind.",
            "constexpr const OutreachKindRule* findOutreachKind(std::string_view kind) {",
            "  for (const OutreachKindRule& rule : outreachKindRules)", "    if (rule.kind == kind) return &rule;",
            "  return nullptr;", "}", "", "// Longest note and longest void reason, in Unicode code points.",
            "inline constexpr std::size_t longestOutreachText = %d;" % data["longestText"], "",
            "// The control characters a note or reason may not hold, as ranges of code points.",
            "struct CodePointRange {", "  char32_t first, last;", "};",
            "inline constexpr CodePointRange refusedOutreachControls[] = {"]
    out += ["    {0x%02X, 0x%02X}," % (a, b) for a, b in refused_controls(data)]
    out += ["};", "", "// The log's texts; {what} is \"note\" or \"reason\", {date} the date as given."]
    for name, text in texts.items():
        out.append("inline constexpr std::string_view outreachText_%s = %s;" % (name, c_text(text)))
    out += ["", "}  // namespace tavrin", ""]
    return "\n".join(out)


def sql_header(data):
    kinds = ", ".join("'%s'" % k["kind"] for k in data["kinds"])
    return "\n".join([
        "#pragma once", "// " + MADE_BY, "// The outreach log's CHECK lists as SQL text, spliced into its schema.", "",
        "#define TAVRIN_OUTREACH_KIND_SQL_LIST %s" % c_text(kinds),
        "#define TAVRIN_OUTREACH_LONGEST_TEXT_SQL %s" % c_text(str(data["longestText"])), ""])


def ts_module(data):
    rows = []
    for k in data["kinds"]:
        d = k.get("date")
        fields = "value: %s, label: %s" % (json.dumps(k["kind"]), json.dumps(k["label"]))
        if d:
            fields += ", dateLabel: %s" % json.dumps(d["label"])
        rows.append("  { %s }," % fields)
    return "\n".join([
        "// " + MADE_BY, "",
        "// The steps, with the label of the date the host needs for those that take one.",
        "export const outreachKinds: readonly { value: string; label: string; dateLabel?: string }[] = [",
        *rows, "];", "",
        "// Longest note or reason the host keeps, in characters (code points, as the host counts).",
        "export const longestOutreachText = %d;" % data["longestText"], ""])


def fake_host_rules(data):
    ranges = refused_controls(data)
    pattern = "[" + "".join("\\u%04x-\\u%04x" % (a, b) if a != b else "\\u%04x" % a for a, b in ranges) + "]"
    rules = {
        "kinds": [k["kind"] for k in data["kinds"]],
        "dated": {k["kind"]: {"bound": k["date"]["bound"], "missing": k["date"]["missing"],
                              "outside": k["date"]["outside"]} for k in data["kinds"] if "date" in k},
        "longestText": data["longestText"],
        "refusedControls": pattern,
        "texts": texts_of(data),
    }
    return json.dumps(rules, indent=2, ensure_ascii=True) + "\n"


def formatted(path, text):
    """The C++ as clang-format leaves it (scripts/check-format.sh); the TypeScript is written as prettier would."""
    if path.endswith(".h"):
        command = ["clang-format-14", "--assume-filename=" + path]
    else:
        return text
    return subprocess.run(command, input=text, capture_output=True, text=True, check=True, cwd=ROOT).stdout


def write_all(data, into):
    for path, text in ((CPP_OUT, cpp_header(data)), (SQL_OUT, sql_header(data)), (TS_OUT, ts_module(data)),
                       (FAKE_HOST_OUT, fake_host_rules(data))):
        text = formatted(path, text)
        target = os.path.join(into, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


def main(argv):
    check = "--check" in argv
    out = argv[argv.index("--out") + 1] if "--out" in argv else ROOT
    data = load()
    if not check:
        write_all(data, out)
        return 0
    with tempfile.TemporaryDirectory() as scratch:
        write_all(data, scratch)
        stale = [p for p in (CPP_OUT, SQL_OUT, TS_OUT, FAKE_HOST_OUT)
                 if not os.path.exists(os.path.join(ROOT, p))
                 or not filecmp.cmp(os.path.join(scratch, p), os.path.join(ROOT, p), shallow=False)]
    if stale:
        print("out of date with %s (run scripts/make-outreach-kinds.py): %s" % (DATA, ", ".join(stale)),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
