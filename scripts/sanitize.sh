#!/bin/bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (override with
# QUORP_ASAN_BUILD_DIR) and runs the unit and integration tests there. Any report fails the test it comes
# from. The suppressions (tests/sanitizers/) cover system libraries only, each with its reason.
# Run it where the other tests run (scripts/test.sh runs it inside its test desktop).
#   scripts/sanitize.sh [CTEST ARGUMENTS...]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORP_ASAN_BUILD_DIR:-$top/build-asan}
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
# shellcheck disable=SC2086
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORP_SANITIZE=ON \
    -DQUORP_BUILD_BENCH=OFF $launcher >/dev/null
# The build runs programs of its own (the picture generator, test discovery): leaks at their exit are not
# what this build looks for.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:suppressions=$top/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$top/tests/sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" -L 'unit|integration' --output-on-failure -j 2 --timeout 900 "$@"
