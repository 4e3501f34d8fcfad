#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` build preset of the sanitizer
# build, build/sanitize) and runs each over its seed corpus in
# fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh                      the test command's run: 2000 inputs per
#                                        target from a fixed seed, starting from
#                                        the seed corpus alone, so that one commit
#                                        always gives the same result
#   scripts/fuzz.sh --time 600 [target]  exploring: ten minutes per target (or one
#                                        target) from a random seed, building on
#                                        the inputs found before
#
# Exploring keeps new inputs in build/sanitize/fuzz/corpus/<target>/. Every
# run keeps a crashing input in build/sanitize/fuzz/artifacts/ and the
# target's whole report in build/sanitize/fuzz/logs/<target>.log; a failing
# target prints both, and the script fails. A crashing input becomes a case
# of fuzz/corpus/<target>/ with its fix. The seed corpus itself is never
# written.
set -euo pipefail
cd "$(dirname "$0")/.."

explore=
limit=(-runs=2000)
if [ "${1:-}" = "--time" ]; then
  explore=1
  limit=(-max_total_time="$2")
  shift 2
fi
targets=("$@")
((${#targets[@]})) || targets=(content_protocol bridge_endpoint open_address number_text engine_api cli_arguments fhir_export)

cmake --preset sanitize >/dev/null
cmake --build --preset fuzz

out=build/sanitize/fuzz
mkdir -p "$out/artifacts" "$out/logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
seed=20261218
for target in "${targets[@]}"; do
  echo "== fuzz $target (${limit[*]})" >&2
  options=()
  # Whole bridge messages, deep nesting included, are longer than libFuzzer's default.
  [ "$target" = bridge_endpoint ] && options+=(-max_len=1048576)
  if [ -n "$explore" ]; then
    corpus="$out/corpus/$target"
  else
    # A fixed seed and a fresh folder for the inputs it finds: the same
    # inputs, in the same order, on every run of the same commit.
    options+=(-seed="$seed")
    corpus="$scratch/$target"
  fi
  mkdir -p "$corpus"
  log="$out/logs/$target.log"
  touch "$scratch/$target.start"
  status=0
  "$out/fuzz_$target" "${limit[@]}" "${options[@]}" -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target-" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    cat "$log" >&2
    echo "fuzz $target failed (status $status); its report: $log" >&2
    find "$out/artifacts" -name "$target-*" -newer "$scratch/$target.start" | sed 's/^/  input kept: /' >&2
    failed+=("$target")
  else
    tail -n 12 "$log" | grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' >&2 || true
  fi
done
if ((${#failed[@]})); then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
