#!/usr/bin/env bash
# Builds the engine as a WebAssembly module and bundles the document into dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset wasm >/dev/null
cmake --build --preset wasm
npm run --silent build
