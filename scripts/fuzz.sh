#!/bin/bash
# Builds the fuzz targets (fuzz/, clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz/ (override with QUORP_FUZZ_BUILD_DIR) and runs each for SECONDS (default 10) starting from
# its seed corpus (0: only build them). A finding stops the run and leaves its input in build-fuzz/findings/.
#   scripts/fuzz.sh [SECONDS]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORP_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${1:-10}
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORP_FUZZ=ON \
    -DQUORP_BUILD_TESTS=OFF -DQUORP_BUILD_BENCH=OFF $launcher >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorp_fuzz
test "$seconds" -gt 0 || exit 0
mkdir -p "$build/findings"
for seeds in "$top"/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    echo "== $target: $seconds s"
    # New inputs go to the build tree's corpus; the committed seeds are only read.
    "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" "$corpus" "$seeds" 2>&1 |
        grep -E '^(stat::number_of_executed_units|==|SUMMARY|.*ERROR)' || true
    test "${PIPESTATUS[0]}" -eq 0 || { echo "$target found a fault: see $build/findings"; exit 1; }
done
