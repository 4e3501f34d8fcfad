#!/usr/bin/env python3
"""Figures of a clinic-sized import, run the way a user runs the tool.

Writes a synthetic export with `tavrin-panel fhir --ndjson` (dense routine
histories around the screening facts), imports it with `tavrin-panel import`
and prints the import's throughput and peak memory, then the time of each
measure command and of the in-process measures benchmark over the store.

    python3 bench/import_bench.py [--build build/release] [--patients 10000] [--history 40]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def run_timed(argv):
    """Runs a child to its end and returns its wall-clock seconds."""
    start = time.perf_counter()
    done = subprocess.run(argv, capture_output=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv[:2])} failed with status {done.returncode}:\n{done.stderr.decode(errors='replace')}")
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--patients", type=int, default=10000)
    parser.add_argument("--history", type=int, default=40, help="routine visits per patient")
    parser.add_argument("--work", help="folder for the export and the store (a temporary one unless given)")
    args = parser.parse_args()

    tool = os.path.join(args.build, "tools", "tavrin-panel", "tavrin-panel")
    measures_bench = os.path.join(args.build, "bench", "measures_bench")
    work = args.work or tempfile.mkdtemp(prefix="tavrin-import-bench-")
    os.makedirs(work, exist_ok=True)
    export = os.path.join(work, "export")
    store = os.path.join(work, "panel.db")
    try:
        shutil.rmtree(export, ignore_errors=True)
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(store + suffix):
                os.remove(store + suffix)
        seconds = run_timed([tool, "fhir", "--seed", "1", "--patients", str(args.patients),
                                      "--history", str(args.history), "--ndjson", export])
        files = sorted(os.listdir(export))
        size = sum(os.path.getsize(os.path.join(export, f)) for f in files)
        resources = 0
        for f in files:
            with open(os.path.join(export, f), "rb") as lines:
                resources += sum(1 for _ in lines)
        print(f"export: {args.patients:,} patients, {resources:,} resources, {size / 1e6:,.1f} MB "
              f"in {len(files)} NDJSON files (written in {seconds:.1f} s)")

        # The import's own peak: a fresh interpreter accounts only for it.
        probe = ("import resource,subprocess,sys,time;"
                 "t=time.perf_counter();p=subprocess.run(sys.argv[1:],capture_output=True);"
                 "s=time.perf_counter()-t;"
                 "print(s, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, p.returncode);"
                 "sys.stderr.write(p.stdout.decode()+p.stderr.decode())")
        done = subprocess.run([sys.executable, "-c", probe, tool, "import", "--db", store, export],
                              capture_output=True, text=True)
        seconds, peak_kib, status = done.stdout.split()
        seconds, peak_kib = float(seconds), int(peak_kib)
        if status != "0":
            sys.exit("import failed:\n" + done.stderr)
        print(f"import: {seconds:.2f} s, {size / 1e6 / seconds:,.0f} MB/s, {resources / seconds:,.0f} resources/s, "
              f"peak memory {peak_kib / 1024:,.0f} MiB (goals: >= 200 MB/s, <= 500 MiB)")
        print(f"store: {os.path.getsize(store) / 1e6:,.1f} MB")

        for measure in ("breast", "colorectal", "cervical", "lung"):
            seconds = run_timed([tool, "measure", "--db", store, "--measure", measure, "--period", "2026",
                                          "--format", "json"])
            print(f"tavrin-panel measure --measure {measure}: {seconds:.2f} s (loading the store included)")
        if os.path.exists(measures_bench):
            bench = subprocess.run([measures_bench, store], capture_output=True, text=True)
            sys.stdout.write(bench.stdout)
            if bench.returncode != 0:
                sys.exit("measures_bench failed:\n" + bench.stderr)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
