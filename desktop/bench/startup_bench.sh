#!/usr/bin/env bash
# Start-up benchmark of the desktop host on a virtual display (Xvfb).
#
#   desktop/bench/startup_bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds desktop/tavrin-health and desktop/tavrin-health-probe
# (default build/release); RUNS repeated starts (default 9) after one
# warm-up start. Prints the medians of
#   - process start to the first painted work queue of seed 0 (goal ≤ 500 ms),
#   - proportional memory (PSS) of the host and its web processes together,
#     two seconds after that (goal ≤ 250 MB),
# and the size of the stripped program (goal ≤ 2 MB).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build=${1:-$root/build/release}
runs=${2:-9}
probe="$build/desktop/tavrin-health-probe"
program="$build/desktop/tavrin-health"
for binary in "$probe" "$program"; do
  [ -x "$binary" ] || {
    echo "missing $binary: run scripts/build-document.sh, then build the release preset" >&2
    exit 1
  }
done

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# One virtual display for every run; Xvfb writes its display number when ready.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/data"  # one profile folder, kept between runs as for a user
export XDG_CACHE_HOME="$scratch/cache"
export WEBKIT_DISABLE_DMABUF_RENDERER=1
export LANG=en_US.UTF-8

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*\"$1\":\([0-9]*\).*/\1/p"; }

: >"$scratch/ms"
: >"$scratch/pss"
for run in $(seq 0 "$runs"); do
  report=$("$probe" --wait-ms 2000 2>/dev/null)
  ((run == 0)) && continue  # warm-up: libraries into the page cache, profile folder created
  ms=$(field msToWorkQueue <<<"$report")
  pss=$(field pssKb <<<"$report")
  [ -n "$ms" ] && [ -n "$pss" ] || { echo "run $run reported nothing: $report" >&2; exit 1; }
  echo "run $run: ${ms} ms, ${pss} kB" >&2
  echo "$ms" >>"$scratch/ms"
  echo "$pss" >>"$scratch/pss"
done

strip -o "$scratch/tavrin-health" "$program"
size=$(stat -c %s "$scratch/tavrin-health")
ms=$(median <"$scratch/ms")
pss_kb=$(median <"$scratch/pss")

awk -v ms="$ms" -v kb="$pss_kb" -v size="$size" -v runs="$runs" 'BEGIN {
  mb = kb * 1024 / 1e6
  printf "start to first painted work queue  %7.0f ms    goal <= 500 ms   %s  (median of %d)\n", ms, (ms <= 500 ? "met" : "NOT met"), runs
  printf "PSS host + web processes after 2 s %7.1f MB    goal <= 250 MB   %s  (%.1f MiB, median of %d)\n", mb, (mb <= 250 ? "met" : "NOT met"), kb / 1024, runs
  printf "tavrin-health stripped             %7.2f MB    goal <= 2 MB     %s  (%d bytes)\n", size / 1e6, (size <= 2e6 ? "met" : "NOT met"), size
}'
