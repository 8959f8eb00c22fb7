#!/bin/sh
# Fails when a C++ source is not formatted as .clang-format says; `clang-format -i FILE` mends one.
set -eu
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
