#!/bin/sh
# Runs a test program as an ordinary user. Some faults only exist for one (a file without read permission,
# a folder without write permission): root reads and writes them all. Run as root, as CI does, the program is
# copied to a folder everyone may read and run as `nobody`; run by anyone else, it runs as it is.
#
#   tests/run-as-user.sh PROGRAM [ARGUMENT...]
set -eu
program=${1:?program}
shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$program" "$@"
fi
place=$(mktemp -d /tmp/quorp-as-user-XXXXXX)
trap 'rm -rf "$place"' EXIT
chmod 755 "$place"
cp "$program" "$place/"
mkdir "$place/home"
chown nobody:nogroup "$place/home"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$place/home" TMPDIR="$place/home" TEST_TMPDIR="$place/home" "$place/$(basename "$program")" "$@"
