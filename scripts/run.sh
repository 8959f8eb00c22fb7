#!/bin/bash
# Sets up a fresh Debian 12 machine, builds the program and runs it. Where there is no display it runs it on a
# virtual desktop (scripts/desktop.sh) and leaves screenshots in out/.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORP_BUILD_DIR:-$top/build}
"$top/scripts/setup-debian.sh"
"$top/scripts/build.sh" quorp quorp-say # only what runs; tests and benchmarks are built by test.sh

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$build/quorp"
fi

out="$top/out"
state="$out/desktop"
mkdir -p "$out"
"$top/scripts/desktop.sh" start "$state"
trap '"$top/scripts/desktop.sh" stop "$state"' EXIT
# shellcheck disable=SC1091
. "$state/env"

"$build/quorp" &
quorp=$!
# The greeting is under way after about a second; a second picture shows the desktop with only the tray icon.
sleep 1.2
import -window root "$out/quorp-speaking.png" 2>/dev/null || true
sleep 4
import -window root "$out/quorp-desktop.png" 2>/dev/null || true
echo
echo "Quorp is running on the virtual display $DISPLAY (no display was found)."
echo "Screenshots: $out/quorp-speaking.png (while it greets) and $out/quorp-desktop.png (in the tray)."
echo "Its files are in $build (settings quorp.ini, phrases.phraseFile, quorperr.log, inbox quorpin.mip)."
echo "Press Ctrl+C to end it; it says goodbye and the virtual desktop goes away."
trap 'kill -TERM $quorp 2>/dev/null || true' INT TERM
wait $quorp || true
wait $quorp 2>/dev/null || true
