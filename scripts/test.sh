#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks included)
# and runs every test: the document (engine module and dist/, which the
# desktop host embeds), the native release build with the desktop host's
# integration tests, the sanitizer build, then the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== document build" >&2
bash scripts/build-document.sh
npm run --silent typecheck

for preset in release debug; do
  echo "== native $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== browser tests" >&2
npm test
