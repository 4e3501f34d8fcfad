#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks included)
# and runs every test: the native release build, the sanitizer build, then the
# engine module, the document in dist/ and the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

for preset in release debug; do
  echo "== native $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== document build" >&2
bash scripts/build-document.sh
npm run --silent typecheck

echo "== browser tests" >&2
npm test
