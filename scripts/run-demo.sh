#!/bin/sh
# Builds the program, makes a demo address book in demo/ (once), and starts
# the program there.
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh
mkdir -p demo
if [ ! -e demo/Address.mdb ]; then
    build/cli/corvello-db create demo/Address.mdb --sample 200
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Corvello is built, and the demo address book is demo/Address.mdb," >&2
    echo "but there is no display to show its window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Run this command again from a desktop session, or under a virtual one:" >&2
    echo "    xvfb-run -a scripts/run-demo.sh" >&2
    exit 1
fi
cd demo
exec ../build/app/corvello
