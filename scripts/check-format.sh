#!/usr/bin/env bash
# Checks that C++ follows .clang-format and the document's TypeScript and
# scripts follow .prettierrc.json. With --fix, rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t cpp < <(git ls-files '*.cpp' '*.h')
web=("workbench/**/*.{ts,tsx,mjs}")

if [ "${1:-}" = "--fix" ]; then
  clang-format-14 -i "${cpp[@]}"
  npx prettier --log-level warn --write "${web[@]}"
else
  clang-format-14 --dry-run --Werror "${cpp[@]}"
  npx prettier --log-level warn --check "${web[@]}"
fi
