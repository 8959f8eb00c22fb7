#!/bin/bash
# Runs every fuzz target long: RUNS executions each (default 10 million), one after another, on one core
# and at the lowest priority. Builds them first (scripts/fuzz.sh with no time to run). The executions and
# any finding of each target are written to build-fuzz/long/<target>.log.
#   scripts/fuzz-long.sh [RUNS] [TARGET...]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORP_FUZZ_BUILD_DIR:-$top/build-fuzz}
runs=${1:-10000000}
shift || true
"$top/scripts/fuzz.sh" 0 >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$top"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi
mkdir -p "$build/long" "$build/findings"
failed=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    log="$build/long/$target.log"
    if nice -n 19 "$build/fuzz/$target" -runs="$runs" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" "$corpus" "$top/fuzz/corpus/$target" >"$log" 2>&1; then
        echo "$target: $(grep -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions, no finding"
    else
        echo "$target: FINDING, see $log"
        failed=1
    fi
done
exit $failed
