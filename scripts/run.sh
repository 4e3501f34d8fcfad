#!/usr/bin/env bash
# Builds the workbench and shows it. Until the desktop window exists this
# prints the work queue of seed 0; arguments go to the command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tavrin-panel >/dev/null

if [ "$#" -eq 0 ]; then set -- queue --seed 0; fi
exec build/release/tools/tavrin-panel/tavrin-panel "$@"
