#!/bin/bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test: unit tests, integration tests with
# the real speech engine and loopback servers, and end-to-end tests of the real program on a virtual desktop.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORP_BUILD_DIR:-$top/build}
"$top/scripts/setup-debian.sh"
"$top/scripts/check-format.sh"
"$top/scripts/build.sh" # warnings are errors
# The library graph in the docs is the one CMake links.
python3 "$top/scripts/library-graph.py" --check "$top/docs/library-graph.txt" "$build"

state="$build/test-desktop"
"$top/scripts/desktop.sh" start "$state"
trap '"$top/scripts/desktop.sh" stop "$state"' EXIT
# shellcheck disable=SC1091
. "$state/env"
# Every skipped test is listed by name; one that is not expected to skip fails the run.
export QUORP_SKIP_REPORT="$build/e2e-skips.txt"
rm -f "$QUORP_SKIP_REPORT" "$build/ctest-results.xml"
ctest --test-dir "$build" --output-on-failure -j 2 --timeout 600 --output-junit "$build/ctest-results.xml"
python3 "$top/scripts/check-skips.py" "$build/ctest-results.xml" "$QUORP_SKIP_REPORT" "$top/tests/expected-skips.txt"

# Every reader of outside input, fuzzed for a few seconds from its seeds (clang, libFuzzer, sanitizers).
QUORP_FUZZ_BUILD_DIR="$build-fuzz" "$top/scripts/fuzz.sh" 5
# The unit and integration tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer (a whole
# second build: QUORP_TEST_SANITIZERS=0 leaves it out of a quick run at one's desk).
[ "${QUORP_TEST_SANITIZERS:-1}" = 1 ] || exit 0
rm -f "$build-asan/ctest-results.xml"
QUORP_ASAN_BUILD_DIR="$build-asan" "$top/scripts/sanitize.sh" --output-junit "$build-asan/ctest-results.xml"
: >"$build-asan/no-e2e-skips.txt"
python3 "$top/scripts/check-skips.py" "$build-asan/ctest-results.xml" "$build-asan/no-e2e-skips.txt" \
    "$top/tests/expected-skips.txt"
