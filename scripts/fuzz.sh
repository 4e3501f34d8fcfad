#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` build preset of the sanitizer
# build, build/sanitize) and runs each over its seed
# corpus in fuzz/corpus/<target>/. By default every target runs a short,
# fixed number of inputs, as the test command does; a crash, a failed check or
# a target that does not build fails the script.
#   scripts/fuzz.sh                      2000 runs per target
#   scripts/fuzz.sh --time 600 [target]  ten minutes per target (or one target)
# New inputs go to build/sanitize/fuzz/corpus/<target>/ (kept between runs),
# crashing ones to build/sanitize/fuzz/artifacts/; the seed corpus itself is
# not written.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-runs=2000)
if [ "${1:-}" = "--time" ]; then
  limit=(-max_total_time="$2")
  shift 2
fi
targets=("$@")
((${#targets[@]})) || targets=(content_protocol bridge_endpoint open_address number_text engine_api cli_arguments fhir_export)

cmake --preset sanitize >/dev/null
cmake --build --preset fuzz

out=build/sanitize/fuzz
mkdir -p "$out/artifacts"
for target in "${targets[@]}"; do
  echo "== fuzz $target (${limit[*]})" >&2
  options=()
  # Whole bridge messages, deep nesting included, are longer than libFuzzer's default.
  [ "$target" = bridge_endpoint ] && options+=(-max_len=1048576)
  mkdir -p "$out/corpus/$target"
  "$out/fuzz_$target" "${limit[@]}" "${options[@]}" -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target-" "$out/corpus/$target" "fuzz/corpus/$target"
done
