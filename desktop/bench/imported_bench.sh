#!/usr/bin/env bash
# Page benchmark of an imported panel in WebKitGTK, through the test build of
# the host on a virtual display: a FHIR export of N synthetic patients
# (default 10,000) is imported through the window's own controls, then a
# search keystroke, switching to the panel from the synthetic one, opening a
# row's details and opening the Measures view are timed from the input to the
# painted answer. Prints medians; asserts nothing. The host runs as a user
# starts it: no environment variable of the web engine is set.
#
#   desktop/bench/imported_bench.sh [BUILD_DIR] [RUNS] [PATIENTS]
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build=${1:-$root/build/release}
runs=${2:-11}
patients=${3:-10000}
probe="$build/desktop/tavrin-health-probe"
tool="$build/tools/tavrin-panel/tavrin-panel"
for program in "$probe" "$tool"; do
  [ -x "$program" ] || { echo "missing $program: build the release preset" >&2; exit 1; }
done

# shellcheck source=virtual_display.sh
source "$root/desktop/bench/virtual_display.sh"
export LANG=en_US.UTF-8

"$tool" fhir --seed 1 --patients "$patients" --ndjson "$scratch/clinic" >/dev/null
sed "s/^const runs = RUNS;/const runs = $runs;/" "$root/desktop/bench/imported_timing.js" >"$scratch/timing.js"
report=$(timeout 900 "$probe" --open-answer "$scratch/clinic" --script "$scratch/timing.js" 2>"$scratch/stderr") || {
  cat "$scratch/stderr" >&2
  echo "the probe failed" >&2
  exit 1
}

node --input-type=module -e '
const { scriptResult: r } = JSON.parse(process.argv[1]);
if (!r || r.scriptError || !r.keystrokes) {
  console.error(`the page reported no timings: ${process.argv[1]}`);
  process.exit(1);
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (title, values, goal) =>
  console.log(`${title}: median ${median(values).toFixed(1).padStart(6)} ms over ${values.length} (goal <= ${goal} ms)`);
console.log(`import through the window, chooser to summary: ${(r.imported / 1000).toFixed(1)} s`);
line("search keystroke to painted queue", r.keystrokes, 50);
line("switching panels to painted queue", r.switches, 300);
line("click on a row to painted details", r.details, 50);
line("Measures view painted", r.measures, 200);
' "$report"
