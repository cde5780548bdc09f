#!/bin/sh
# Syncs an address book with a CardDAV server through vdirsyncer:
#   scripts/sync-contacts.sh BOOK FOLDER [VDIRSYNCER-OPTIONS...]
# FOLDER is the vdir of vdirsyncer's "filesystem" storage. vdirsyncer brings
# the server's changes into FOLDER, corvello-db syncs FOLDER with BOOK both
# ways, and vdirsyncer takes the book's changes to the server in the same run.
set -u
if [ $# -lt 2 ]; then
    echo "Usage: $0 BOOK FOLDER [VDIRSYNCER-OPTIONS...]" >&2
    exit 2
fi
book=$1
folder=$2
shift 2
corvello_db=${CORVELLO_DB:-corvello-db}

vdirsyncer "$@" sync || exit 1
"$corvello_db" sync "$book" "$folder"
status=$?
# Whatever the book synced reaches the server, also when a file was skipped.
vdirsyncer "$@" sync || exit 1
exit $status
