#!/bin/sh
# Builds the Debian package of the program into build/package/ (quorp_VERSION_ARCH.deb), with the launcher
# `setup` beside it, and has lintian check the package.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORP_BUILD_DIR:-$top/build}
"$top/scripts/setup-debian.sh"
"$top/scripts/build.sh" quorp quorp-say setup quorp_package_docs
rm -f "$build"/package/quorp_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/package/quorp_*.deb)
# An error fails the script; lintian prints any warning.
lintian --fail-on error "$package" || exit 1
echo "Built $package"
echo "Install it with $build/package/setup (as root, or asked for administrator rights); remove it with $build/package/setup /u."
