#!/usr/bin/env bash
# Installs what is missing, checks the source format, builds everything
# (tests and benchmarks included) and runs every test: the document (engine
# module and dist/, which the desktop host embeds), the native release build
# with the desktop host's integration tests, the sanitizer build, the engine
# tests built for a CPU with fused multiply-add, a short run of every fuzz
# target, the browser tests, then the Debian package made from the release
# build (scripts/package-check.sh). The document comes first: the release tests
# also run the WebAssembly module it builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== source format" >&2
bash scripts/check-format.sh

echo "== document build" >&2
bash scripts/build-document.sh
npm run --silent typecheck

for preset in release debug; do
  echo "== native $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The risk models and every text built from them must not change on a CPU
# whose compiler may fuse a multiply and an add.
if grep -qw fma /proc/cpuinfo && grep -qw avx2 /proc/cpuinfo; then
  echo "== engine tests built for x86-64-v3 (fused multiply-add)" >&2
  cmake --preset fma >/dev/null
  cmake --build --preset fma
  for suite in workbench/risk/risk_tests workbench/rows/rows_tests tools/tavrin-panel/cli_tests; do
    "build/fma/$suite" --gtest_brief=1
  done
else
  echo "== no fused multiply-add on this CPU: x86-64-v3 engine tests skipped" >&2
fi

# Every fuzz target must build and get through its seed corpus and 2000 more inputs.
echo "== fuzz targets" >&2
bash scripts/fuzz.sh

echo "== browser tests" >&2
npm test

if [ -x build/release/desktop/tavrin-health ]; then
  echo "== Debian package" >&2
  bash scripts/package-check.sh
else
  echo "== no desktop program in the release build: package check skipped" >&2
fi
