#!/usr/bin/env bash
# Builds everything and opens the Tavrin Health window. Without a display the
# window runs on a virtual display (Xvfb) and a screenshot of it is written.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-document.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release --target tavrin-health tavrin-health-probe >/dev/null

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/desktop/tavrin-health
fi

shot="$PWD/build/tavrin-health-screenshot.png"
echo "No display found: running Tavrin Health on a virtual display (Xvfb) instead." >&2
xvfb-run -a -s "-screen 0 1920x1080x24" build/release/desktop/tavrin-health-probe --screenshot "$shot" >/dev/null
echo "Screenshot of the window: $shot"
