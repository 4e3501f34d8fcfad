#!/usr/bin/env python3
"""Checks that the engine tree (workbench/) stays portable: its C++ includes
only the standard library, its own layers and, in tests and benchmarks, the
test libraries; its CMake files link no native library. Native code (SQLite,
JSON that throws, threads, the host, the import) lives outside workbench/, so
an arrow that points from the engine to it fails here rather than in the
WebAssembly build of some later day.

Usage: scripts/check-engine-portable.py [ROOT]   (exit status 1 on a finding)
"""
import os
import re
import sys

LAYERS = {"base", "registry", "patients", "risk", "rows", "worklist", "queue", "record", "measures", "engine_module"}
TEST_LIBRARIES = ("gtest/", "gmock/", "benchmark/")
NATIVE_TARGETS = re.compile(
    r"\b(tavrin_(import|imported_panel|value_set_json|outreach|desktop\w*|cli)|nlohmann_json|SQLite|simdjson|"
    r"Threads|PkgConfig|OpenSSL)\b")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def in_tests(path):
    parts = path.split(os.sep)
    return "tests" in parts or "bench" in parts


def source_findings(root, path):
    rel = os.path.relpath(path, root)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, name = m.groups()
            where = f"{rel}:{number}: #include {bracket}{name}{'>' if bracket == '<' else bracket}"
            if bracket == "<":
                standard = "/" not in name and "." not in name
                if not standard and not (in_tests(path) and name.startswith(TEST_LIBRARIES)):
                    yield f"{where}: not a standard header"
            elif name.startswith("tavrin/"):
                layer = name.split("/")[1]
                if layer not in LAYERS:
                    yield f"{where}: '{layer}' is not an engine layer"
            elif not os.path.exists(os.path.join(os.path.dirname(path), name)) and not any(
                    os.path.exists(os.path.join(d, name)) for d in library_dirs(root, path)):
                yield f"{where}: not a header of the engine tree"


def library_dirs(root, path):
    # A library's own folder and its tests' folder are on its include path.
    rel = os.path.relpath(path, os.path.join(root, "workbench")).split(os.sep)
    library = os.path.join(root, "workbench", rel[0])
    return [library, os.path.join(library, "tests")]


def cmake_findings(root, path):
    rel = os.path.relpath(path, root)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for m in re.finditer(r"(target_link_libraries|find_package)\s*\(([^)]*)\)", text):
        for target in NATIVE_TARGETS.finditer(m.group(2)):
            number = text.count("\n", 0, m.start()) + 1
            yield f"{rel}:{number}: {m.group(1)} names the native '{target.group(0)}'"


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    findings = []
    for folder, dirs, files in os.walk(os.path.join(root, "workbench")):
        dirs[:] = [d for d in dirs if d not in ("node_modules", "dist")]
        for name in sorted(files):
            path = os.path.join(folder, name)
            if name.endswith((".cpp", ".h")):
                findings.extend(source_findings(root, path))
            elif name == "CMakeLists.txt":
                findings.extend(cmake_findings(root, path))
    for finding in findings:
        print(finding, file=sys.stderr)
    if findings:
        print(f"{len(findings)} native dependencies in the engine tree", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
