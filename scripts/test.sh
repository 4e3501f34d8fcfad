#!/usr/bin/env bash
# Installs what is missing, checks the source format, builds everything
# (tests and benchmarks included) and runs every test: the document (engine
# module and dist/, which the desktop host embeds), the native release build
# with its unit tests, the desktop host's integration tests and the browser
# tests, one clang build with AddressSanitizer and UndefinedBehaviorSanitizer
# that runs the unit tests and every fuzz target over its corpus, the engine
# tests built for a CPU with fused multiply-add, then the Debian package made
# from the release build (scripts/package-check.sh). The document comes first:
# the release tests also run the WebAssembly module it builds. At the end one
# line per stage gives its duration.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
began=$SECONDS
# stage NAME COMMAND...: runs the command as one timed stage.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name" >&2
  "$@"
  stages+=("$(printf '%-44s %5d s' "$name" $((SECONDS - start)))")
}
browser=
browser_log=$(mktemp)
browser_status=$(mktemp)
# However the run ends: no browser left running, and the stage durations so far.
finish() {
  [ -z "$browser" ] || kill -- -"$browser" 2>/dev/null || true
  rm -f "$browser_log" "$browser_status"
  echo "== stage durations" >&2
  printf '%s\n' "${stages[@]}" >&2
  printf '%-44s %5d s\n' "total" $((SECONDS - began)) >&2
}
trap finish EXIT

stage "install dependencies" bash scripts/install-deps.sh
stage "source format" bash scripts/check-format.sh
build_document() {
  bash scripts/build-document.sh
  npm run --silent typecheck
}
stage "document build" build_document

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}
stage "native release build" build release
stage "release unit tests" ctest --preset unit
# The import benchmark at a small size: the whole road from the writer to the
# measures, run as a user runs the tool.
stage "import benchmark (200 patients)" python3 bench/import_bench.py --patients 200 --history 10
stage "desktop integration tests" ctest --preset integration
# The browser tests compare the page's export with the release build's tool.
# They mostly wait on Chromium, so they run beside the sanitizer build, in a
# session of their own so that an early end stops Chromium too; their output
# is shown when they end.
echo "== browser tests (beside the sanitizer build)" >&2
setsid bash -c 'start=$SECONDS status=0
  ctest --preset browser >"$1" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$2"' browser-tests "$browser_log" "$browser_status" &
browser=$!

# One sanitizer build serves both the unit tests and the fuzz targets.
stage "sanitizer build (unit tests, fuzz targets)" build sanitize
wait "$browser" || true
browser=
cat "$browser_log"
read -r status seconds <"$browser_status"
stages+=("$(printf '%-44s %5d s' "browser tests (beside the sanitizer build)" "$seconds")")
((status == 0)) || { echo "browser tests failed (status $status)" >&2; exit 1; }
stage "sanitizer unit tests" ctest --preset sanitize
# Every fuzz target must get through its seed corpus and 2000 more inputs.
stage "fuzz targets" bash scripts/fuzz.sh

# The risk models and every text built from them must not change on a CPU
# whose compiler may fuse a multiply and an add.
fma_tests() {
  build fma
  for suite in workbench/risk/risk_tests workbench/rows/rows_tests tools/tavrin-panel/cli_tests; do
    "build/fma/$suite" --gtest_brief=1
  done
}
if grep -qw fma /proc/cpuinfo && grep -qw avx2 /proc/cpuinfo; then
  stage "engine tests built for x86-64-v3 (fused multiply-add)" fma_tests
else
  echo "== no fused multiply-add on this CPU: x86-64-v3 engine tests skipped" >&2
fi

if [ -x build/release/desktop/tavrin-health ]; then
  stage "Debian package" bash scripts/package-check.sh
else
  echo "== no desktop program in the release build: package check skipped" >&2
fi
