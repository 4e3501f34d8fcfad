#!/usr/bin/env python3
"""Runs published eCQM test cases through tavrin-panel and compares the populations.

Usage: scripts/check-measure-cases.py TAVRIN_PANEL CASES_DIR [--valuesets PATH] [--only TEXT] [--verbose]

CASES_DIR holds expected.json (a list of cases: measure, file, patientId, caseName,
periodStart, periodEnd, description, expected {initialPopulation, denominator,
denominatorExclusion, numerator} as 0/1) and the case files it names, relative to CASES_DIR.

Each case is imported into a store of its own in a temporary folder, then measured for the
calendar year of its period start:
  TAVRIN_PANEL import --db DIR/case.db CASEFILE
  TAVRIN_PANEL measure --db DIR/case.db --measure M --period YYYY --format json [--valuesets FILE]

--valuesets PATH  a ValueSet Bundle passed to every measure run, or a folder holding the measure
                  packages' valuesets-<Measure>-bundle.json files (the one of each case's measure
                  is passed).
--only TEXT       only the cases whose measure, file or case name contains TEXT.
--verbose         a line for every case, not only for those that disagree.

Prints a line per case that disagrees or could not be measured, then per measure
"CMS125: N cases, M agree" and a total. Exits 0 however many disagree; 2 when the tool
cannot be run at all or the arguments or expected.json are unusable.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

MEASURE_ARGS = {"CMS125": "breast", "CMS130": "colorectal", "CMS124": "cervical"}
PACKAGE_NAMES = {
    "CMS125": "CMS125FHIRBreastCancerScreening",
    "CMS130": "CMS130FHIRColorectalCancerScreening",
    "CMS124": "CMS124FHIRCervicalCancerScreening",
}
POPULATIONS = [
    ("initialPopulation", "IP"),
    ("denominator", "DEN"),
    ("denominatorExclusion", "DENEX"),
    ("numerator", "NUM"),
]
TIMEOUT_SECONDS = 300


class ToolMissing(Exception):
    """The tool could not be started at all."""


def one_line(text, limit=160):
    text = " ".join(str(text or "").split())
    return text if len(text) <= limit else text[: limit - 3] + "..."


def tail(text, lines=3):
    kept = [l for l in (text or "").strip().splitlines() if l.strip()][-lines:]
    return " | ".join(one_line(l, 200) for l in kept)


def run(cmd):
    """(exit status, stdout, stderr); status None on a timeout."""
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=TIMEOUT_SECONDS, check=False)
    except subprocess.TimeoutExpired as e:
        return None, e.stdout or b"", e.stderr or b""
    except OSError as e:
        raise ToolMissing(str(e))
    return p.returncode, p.stdout, p.stderr


def decode(data):
    return data.decode("utf-8", "replace") if isinstance(data, bytes) else (data or "")


def period_year(case):
    """(year, note): the year measured and a note when the period is not that calendar year."""
    start = str(case.get("periodStart") or "")
    end = str(case.get("periodEnd") or "")
    year = start[:4]
    if len(year) != 4 or not year.isdigit():
        return None, "period start %r has no year" % start
    note = None
    if start[:10] != year + "-01-01" or end[:10] != year + "-12-31":
        note = "period %s..%s is not a calendar year; measured %s" % (start, end, year)
    return year, note


def valuesets_for(option, measure):
    if not option:
        return None
    if os.path.isdir(option):
        path = os.path.join(option, "valuesets-%s-bundle.json" % PACKAGE_NAMES.get(measure, measure))
        return path if os.path.isfile(path) else None
    return option


def as_flag(value):
    """True/False from the tool's JSON; None for anything else (unknown, missing)."""
    if isinstance(value, bool):
        return value
    if isinstance(value, int) and value in (0, 1):
        return bool(value)
    return None


def show(values):
    def one(v):
        return "?" if v is None else str(int(v))
    return " ".join("%s=%s" % (short, one(values.get(key))) for key, short in POPULATIONS)


def find_patient(report, patient_id):
    """(patient entry or None, note)."""
    patients = report.get("patients")
    if not isinstance(patients, list):
        return None, "no patients list in the output"
    for p in patients:
        if isinstance(p, dict) and str(p.get("id")) == patient_id:
            return p, None
    if len(patients) == 1 and isinstance(patients[0], dict):
        return patients[0], "patient reported as %r, not %r" % (patients[0].get("id"), patient_id)
    return None, "patient %s not among the %d patients listed" % (patient_id, len(patients))


def check_case(tool, cases_dir, case, args, workdir):
    """A result dict: status agree|disagree|error, got, reason, notes, detail."""
    measure = case.get("measure")
    result = {"got": {}, "reason": "", "notes": [], "detail": ""}
    if measure not in MEASURE_ARGS:
        result.update(status="error", detail="unknown measure %r" % measure)
        return result
    year, note = period_year(case)
    if note:
        result["notes"].append(note)
    if year is None:
        result.update(status="error", detail=note)
        return result
    case_file = os.path.join(cases_dir, case.get("file", ""))
    if not os.path.isfile(case_file):
        result.update(status="error", detail="case file missing: %s" % case_file)
        return result

    db = os.path.join(workdir, "case.db")
    for leftover in (db, db + "-wal", db + "-shm", db + "-journal"):
        if os.path.exists(leftover):
            os.remove(leftover)

    status, out, err = run([tool, "import", "--db", db, case_file])
    if status != 0:
        why = "timed out" if status is None else "exit %s" % status
        result.update(status="error", detail="import %s: %s" % (why, tail(decode(err)) or tail(decode(out))))
        return result

    cmd = [tool, "measure", "--db", db, "--measure", MEASURE_ARGS[measure], "--period", year, "--format", "json"]
    vs = valuesets_for(args.valuesets, measure)
    if args.valuesets and not vs:
        result["notes"].append("no value set file for %s under %s" % (measure, args.valuesets))
    if vs:
        cmd += ["--valuesets", vs]
    status, out, err = run(cmd)
    if status != 0:
        why = "timed out" if status is None else "exit %s" % status
        result.update(status="error", detail="measure %s: %s" % (why, tail(decode(err)) or tail(decode(out))))
        return result
    try:
        report = json.loads(decode(out))
    except ValueError as e:
        result.update(status="error", detail="measure output is not JSON (%s): %s" % (e, tail(decode(out))))
        return result
    if not isinstance(report, dict):
        result.update(status="error", detail="measure output is not a JSON object")
        return result

    period = report.get("period")
    if isinstance(period, dict):
        got_period = (str(period.get("start", ""))[:10], str(period.get("end", ""))[:10])
        want = (str(case.get("periodStart", ""))[:10], str(case.get("periodEnd", ""))[:10])
        if got_period != want:
            result["notes"].append("tool measured %s..%s, case period %s..%s" % (got_period + want))

    expected = {key: bool(case["expected"].get(key)) for key, _ in POPULATIONS}
    patient, note = find_patient(report, str(case.get("patientId")))
    if note:
        result["notes"].append(note)
    if patient is None:
        # A patient the import or the measure leaves out is in no population.
        if not any(expected.values()):
            result.update(status="agree", got={k: False for k in expected})
        else:
            result.update(status="disagree", detail="patient not in the output")
        return result

    got = {key: as_flag(patient.get(key)) for key, _ in POPULATIONS}
    result["got"] = got
    result["reason"] = patient.get("reason") or ""
    result["status"] = "agree" if got == expected else "disagree"
    return result


def load_cases(cases_dir):
    path = os.path.join(cases_dir, "expected.json")
    with open(path, encoding="utf-8") as f:
        cases = json.load(f)
    if not isinstance(cases, list):
        raise ValueError("%s is not a list of cases" % path)
    for i, c in enumerate(cases):
        if not isinstance(c, dict) or not isinstance(c.get("expected"), dict) or "file" not in c:
            raise ValueError("case %d of %s lacks file or expected" % (i, path))
    return cases


def main(argv):
    parser = argparse.ArgumentParser(description="Compare tavrin-panel measure results with published test cases.")
    parser.add_argument("tool", help="the tavrin-panel binary")
    parser.add_argument("cases_dir", help="folder with expected.json and the case files")
    parser.add_argument("--valuesets", help="ValueSet Bundle, or folder of valuesets-<Measure>-bundle.json files")
    parser.add_argument("--only", help="only cases whose measure, file or case name contains this text")
    parser.add_argument("--verbose", action="store_true", help="a line for every case")
    args = parser.parse_args(argv)

    tool = args.tool
    if os.sep in tool or os.path.exists(tool):
        tool = os.path.abspath(tool)
    try:
        cases = load_cases(args.cases_dir)
    except (OSError, ValueError) as e:
        print("cannot read the cases: %s" % e, file=sys.stderr)
        return 2
    if args.only:
        cases = [c for c in cases
                 if any(args.only in str(c.get(k, "")) for k in ("measure", "file", "caseName"))]

    order = [m for m in MEASURE_ARGS if any(c.get("measure") == m for c in cases)]
    order += sorted({str(c.get("measure")) for c in cases} - set(order))
    totals = {m: [0, 0, 0] for m in order}  # cases, agree, could not be measured

    with tempfile.TemporaryDirectory(prefix="measure-cases-") as tmp:
        for n, case in enumerate(cases):
            workdir = os.path.join(tmp, "case-%d" % n)
            os.mkdir(workdir, 0o700)
            try:
                r = check_case(tool, args.cases_dir, case, args, workdir)
            except ToolMissing as e:
                print("cannot run %s: %s" % (args.tool, e), file=sys.stderr)
                return 2
            m = str(case.get("measure"))
            totals[m][0] += 1
            totals[m][1] += r["status"] == "agree"
            totals[m][2] += r["status"] == "error"
            label = case.get("caseName") or ""
            desc = one_line(case.get("description"))
            head = "%s %s [%s] \"%s\"" % (m, case.get("file"), label, desc)
            expected = {k: bool(case["expected"].get(k)) for k, _ in POPULATIONS}
            if r["status"] == "error":
                print("%s: expected %s, could not measure: %s" % (head, show(expected), r["detail"]))
            elif r["status"] == "disagree":
                got = show(r["got"]) if r["got"] else "-"
                line = "%s: expected %s, got %s" % (head, show(expected), got)
                if r["detail"]:
                    line += " (%s)" % r["detail"]
                if r["reason"]:
                    line += "; reason: %s" % one_line(r["reason"], 300)
                print(line)
            elif args.verbose or r["notes"]:
                print("%s: agree %s" % (head, show(expected)))
            for note in r["notes"]:
                print("  note: %s" % note)
            sys.stdout.flush()

    all_cases = all_agree = all_errors = 0
    for m in order:
        count, agree, errors = totals[m]
        extra = ", %d could not be measured" % errors if errors else ""
        print("%s: %d cases, %d agree%s" % (m, count, agree, extra))
        all_cases += count
        all_agree += agree
        all_errors += errors
    extra = ", %d could not be measured" % all_errors if all_errors else ""
    print("Total: %d cases, %d agree%s" % (all_cases, all_agree, extra))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
