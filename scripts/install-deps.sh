#!/bin/sh
# Installs the Debian packages that building, testing, benchmarking,
# fuzzing and running Corvello need (the sync tests run a CardDAV server,
# radicale, and the sync engine vdirsyncer). Quick when everything is already there.
set -eu

packages="cmake ninja-build g++ pkg-config qt6-base-dev libsqlite3-dev sqlite3
libgtest-dev libgmock-dev libbenchmark-dev mdbtools-dev fonts-liberation xvfb xauth
libgl-dev desktop-file-utils clang libclang-rt-14-dev
python3 python3-vobject radicale vdirsyncer appstream dpkg-dev file lintian
man-db bsdextrautils"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing:$missing"
$sudo apt-get update
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
