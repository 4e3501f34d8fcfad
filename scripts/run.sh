#!/usr/bin/env bash
# Builds the workbench and shows it: the document in dist/ is served on a
# loopback address; open the printed address in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-document.sh >/dev/null
exec node workbench/web/serve.mjs dist
