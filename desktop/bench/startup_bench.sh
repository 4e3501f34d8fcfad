#!/usr/bin/env bash
# Start-up benchmark of the desktop host on a virtual display (Xvfb), beside
# a floor: a minimal GTK 3 + WebKitGTK program showing a trivial page from a
# custom scheme (desktop/bench/startup_floor.cpp).
#
#   desktop/bench/startup_bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds desktop/tavrin-health, desktop/tavrin-health-probe and
# desktop/tavrin-startup-floor (default build/release); RUNS starts of each
# (default 9), interleaved floor, host, floor, host … so that a noisy machine
# weighs on both alike, after one warm-up start of each. Both run as a user
# starts them: no environment variable of the web engine is set. Prints the
# medians of
#   - process start to the first painted page: the host's work queue of
#     seed 0, the floor's page, and their ratio (goal <= 1.25), beside the
#     median of the ratios of each host start to the floor start before it,
#   - proportional memory (PSS) of each program and its web processes
#     together, two seconds after that, and the difference (goal <= 35 MB),
# and the size of the stripped program (goal <= 2 MB).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build=${1:-$root/build/release}
runs=${2:-9}
probe="$build/desktop/tavrin-health-probe"
program="$build/desktop/tavrin-health"
floor="$build/desktop/tavrin-startup-floor"
for binary in "$probe" "$program" "$floor"; do
  [ -x "$binary" ] || {
    echo "missing $binary: run scripts/build-document.sh, then build the release preset" >&2
    exit 1
  }
done

# shellcheck source=virtual_display.sh
source "$root/desktop/bench/virtual_display.sh"
export LANG=en_US.UTF-8

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*\"$1\":\([0-9]*\).*/\1/p"; }

# Starts one program ($1: host or floor) and records its two figures.
start() {
  local which=$1 run=$2 report ms pss
  if [ "$which" = host ]; then
    report=$("$probe" --wait-ms 2000 2>/dev/null)
    ms=$(field msToWorkQueue <<<"$report")
  else
    report=$("$floor" --wait-ms 2000 2>/dev/null)
    ms=$(field msToPaint <<<"$report")
  fi
  pss=$(field pssKb <<<"$report")
  [ -n "$ms" ] && [ -n "$pss" ] || { echo "$which run $run reported nothing: $report" >&2; exit 1; }
  ((run == 0)) && return  # warm-up: libraries into the page cache, profile folder created
  echo "run $run $which: ${ms} ms, ${pss} kB" >&2
  echo "$ms" >>"$scratch/$which.ms"
  echo "$pss" >>"$scratch/$which.pss"
}

for run in $(seq 0 "$runs"); do
  start floor "$run"
  start host "$run"
done

# Each host start over the floor start just before it: the pairs share the
# machine's load of the moment.
paste "$scratch/host.ms" "$scratch/floor.ms" | awk '{ print $1 / $2 }' >"$scratch/ratios"

strip -o "$scratch/tavrin-health" "$program"
size=$(stat -c %s "$scratch/tavrin-health")

awk -v ms="$(median <"$scratch/host.ms")" -v kb="$(median <"$scratch/host.pss")" \
  -v floor_ms="$(median <"$scratch/floor.ms")" -v floor_kb="$(median <"$scratch/floor.pss")" \
  -v pair_ratio="$(median <"$scratch/ratios")" -v size="$size" -v runs="$runs" 'BEGIN {
  mb = kb * 1024 / 1e6; floor_mb = floor_kb * 1024 / 1e6; ratio = ms / floor_ms; extra = mb - floor_mb
  printf "start to painted page (medians of %d interleaved runs)\n", runs
  printf "  host, first painted work queue    %7.0f ms\n", ms
  printf "  floor, trivial WebKitGTK page     %7.0f ms\n", floor_ms
  printf "  ratio host / floor                %7.2f       goal <= 1.25     %s\n", ratio, (ratio <= 1.25 ? "met" : "NOT met")
  printf "  ratio within each pair of runs    %7.2f       (median)\n", pair_ratio
  printf "PSS with the web processes, 2 s after the paint (medians)\n"
  printf "  host                              %7.1f MB\n", mb
  printf "  floor                             %7.1f MB\n", floor_mb
  printf "  difference                        %7.1f MB    goal <= 35 MB    %s\n", extra, (extra <= 35 ? "met" : "NOT met")
  printf "tavrin-health stripped             %7.2f MB    goal <= 2 MB     %s  (%d bytes)\n", size / 1e6, (size <= 2e6 ? "met" : "NOT met"), size
}'
