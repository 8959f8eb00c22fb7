#!/bin/sh
# Configures and builds everything into build/ (override with QUORP_BUILD_DIR).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORP_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
