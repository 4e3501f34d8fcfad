#!/usr/bin/env bash
# Page benchmark of the workbench document in WebKitGTK, through the test
# build of the host on a virtual display (Xvfb): new seed (cold panel build),
# search keystroke, opening a patient, a sort by a header and a roster search keystroke, each from the input event to the painted table, with
# the split into script, layout and paint (desktop/bench/page_timing.js says
# what each figure covers). The
# counterpart of the Chromium page benchmark (npm run bench).
#
#   desktop/bench/page_bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds desktop/tavrin-health-probe (default build/release); RUNS
# inputs of each kind (default 15). Prints medians; asserts nothing. The host
# runs as a user starts it: no environment variable of the web engine is set.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build=${1:-$root/build/release}
runs=${2:-15}
probe="$build/desktop/tavrin-health-probe"
[ -x "$probe" ] || {
  echo "missing $probe: run scripts/build-document.sh, then build the release preset" >&2
  exit 1
}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number" >&2; exit 2; }

# shellcheck source=virtual_display.sh
source "$root/desktop/bench/virtual_display.sh"
export LANG=en_US.UTF-8

sed "s/^const runs = RUNS;/const runs = $runs;/" "$root/desktop/bench/page_timing.js" >"$scratch/timing.js"
report=$(timeout 600 "$probe" --script "$scratch/timing.js" 2>"$scratch/stderr") || {
  cat "$scratch/stderr" >&2
  echo "the probe failed" >&2
  exit 1
}

node --input-type=module -e '
const { scriptResult: r } = JSON.parse(process.argv[1]);
if (!r || r.scriptError || !r.seeds) {
  console.error(`the page reported no timings: ${process.argv[1]}`);
  process.exit(1);
}
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (values) => `${median(values).toFixed(1).padStart(6)} ms`;
const report = (title, goal, runs, engineLine) => {
  const field = (name) => ms(runs.map((run) => run[name]));
  console.log(`${title}: median ${field("painted")} over ${runs.length} (goal <= ${goal} ms)`);
  console.log(`  script: input to end of the update              ${field("script")}`);
  console.log(`    ${engineLine}`);
  console.log(`  style and layout of the updated page           ${field("layout")}`);
  console.log(`  input to the next animation frame               ${field("frame")}`);
  console.log(`  paint: that frame to the first task after it    ${field("paint")}`);
  console.log(`  input to the first task after that frame        ${field("painted")}`);
  console.log(`  input to the first task after the frame after   ${field("next")}`);
};
report("new seed to painted table in WebKitGTK", 50, r.seeds,
  `of which engine: panel build ${ms(r.panels)}, row selection ${ms(r.seedSelections)}`);
report("search keystroke to painted table in WebKitGTK", 30, r.keystrokes,
  `of which engine: row selection ${ms(r.keySelections)}`);
report("click on a name to painted patient view in WebKitGTK", 30, r.patients, "(the engine reads the patient)");
report("click on a header to painted sorted table in WebKitGTK", 30, r.sorts,
  `of which engine: row selection ${ms(r.sortSelections)}`);
report("roster search keystroke to painted roster in WebKitGTK", 30, r.rosterKeystrokes, "(the engine filters the roster)");
' "$report"
