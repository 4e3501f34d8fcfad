#!/usr/bin/env bash
# Builds the engine as a WebAssembly module and bundles the document into dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset wasm >/dev/null
cmake --build --preset wasm
npm run --silent build
