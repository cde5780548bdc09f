#!/bin/sh
# Checks the Debian package for real: cpack makes it from the build folder
# given as $1, apt resolves its Depends and its Recommends, its programs run
# from where it unpacks (corvello-sync with a stand-in for vdirsyncer), its
# man pages have their sections and render without warnings, and lintian
# finds no error in it.
set -eu

build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/corvello_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libsqlite3-0 libmdb3 libc6; do
    case "$depends" in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done

recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = vdirsyncer ] || fail "Recommends is \"$recommends\", not vdirsyncer"

(cd "$work/out" && apt-get install --simulate "./$(basename "$deb")") >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }
# apt names a recommended package only where it is not installed yet: with
# installing recommendations off, as "Recommended packages".
(cd "$work/out" && apt-get install --simulate -o APT::Install-Recommends=false \
    "./$(basename "$deb")" vdirsyncer-) >"$work/apt-recommends.log" 2>&1 ||
    { cat "$work/apt-recommends.log" >&2; fail "apt cannot install the package without vdirsyncer"; }
sed -n '/^Recommended packages:/,/^[^ ]/p' "$work/apt-recommends.log" | grep -qw vdirsyncer ||
    { cat "$work/apt-recommends.log" >&2; fail "apt does not list vdirsyncer as recommended"; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/corvello usr/bin/corvello-db usr/bin/corvello-sync \
    usr/share/applications/corvello.desktop \
    usr/share/icons/hicolor/48x48/apps/corvello.png \
    usr/share/metainfo/org.example.corvello.metainfo.xml \
    usr/share/man/man1/corvello.1.gz usr/share/man/man1/corvello-db.1.gz \
    usr/share/man/man1/corvello-sync.1.gz usr/share/doc/corvello/copyright; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done

# Each man page renders without a warning and has its sections.
man_text() {
    MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$1.1.gz" 2>"$work/man.err" |
        col -b
}
man_sections() { # PAGE SECTION...
    page=$1
    shift
    text=$(man_text "$page")
    [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "$page(1) renders with warnings"; }
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO" "$@"; do
        printf '%s\n' "$text" | grep -qx "$section" || fail "$page(1) lacks the section $section"
    done
}
man_sections corvello OPTIONS KEYS ENVIRONMENT
man_sections corvello-db COMMANDS OPTIONS EXAMPLES
man_sections corvello-sync "SETTING UP" ENVIRONMENT EXAMPLES
for command in create import export query sync; do
    man_text corvello-db | grep -q "^ *corvello-db $command" ||
        fail "corvello-db(1) does not show the command $command"
done

shown=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/corvello" --version)
[ "$shown" = "corvello $version" ] || fail "corvello --version printed \"$shown\""
"$root/usr/bin/corvello-db" create "$work/Address.mdb" >/dev/null ||
    fail "corvello-db create failed"
[ -s "$work/Address.mdb" ] || fail "corvello-db create made no book"

# corvello-sync runs vdirsyncer, the corvello-db beside it, and vdirsyncer
# again; a stand-in for vdirsyncer notes its calls.
mkdir "$work/bin" "$work/vdir"
printf '#!/bin/sh\necho "vdirsyncer $*" >>"%s/calls"\n' "$work" >"$work/bin/vdirsyncer"
chmod +x "$work/bin/vdirsyncer"
PATH="$work/bin:$PATH" "$root/usr/bin/corvello-sync" "$work/Address.mdb" "$work/vdir" -c cfg \
    >"$work/sync.log" 2>&1 || { cat "$work/sync.log" >&2; fail "corvello-sync failed"; }
[ "$(cat "$work/calls")" = "vdirsyncer -c cfg sync
vdirsyncer -c cfg sync" ] || fail "corvello-sync ran vdirsyncer as: $(cat "$work/calls")"
grep -q "in the book" "$work/sync.log" || fail "corvello-sync did not sync: $(cat "$work/sync.log")"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian found errors"; }
echo "corvello_${version}_amd64.deb: Depends: $depends"
