#!/bin/sh
# Configures and builds into build/ (override with QUORP_BUILD_DIR): everything, or only the targets named
# (scripts/build.sh quorp quorp-say).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORP_BUILD_DIR:-$top/build}
launcher=""
# A compiler cache makes rebuilds of a clean clone quick; the build works the same without it.
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
# shellcheck disable=SC2086
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null
targets=""
for target in "$@"; do targets="$targets --target $target"; done
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" $targets
