#!/usr/bin/env bash
# The day-to-day loop: rebuilds, in the release build, only what the unit
# tests need and has changed, then runs the unit tests. Arguments go to ctest,
# for example `-R outreach` for the outreach suites only.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset unit
ctest --preset unit "$@"
