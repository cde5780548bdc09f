#!/bin/sh
# Checks the Debian package for real: cpack makes it from the build folder
# given as $1, apt resolves its Depends, its programs run from where it
# unpacks, and lintian finds no error in it.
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

(cd "$work/out" && apt-get install --simulate "./$(basename "$deb")") >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/corvello usr/bin/corvello-db usr/share/applications/corvello.desktop \
    usr/share/icons/hicolor/48x48/apps/corvello.png \
    usr/share/metainfo/org.example.corvello.metainfo.xml \
    usr/share/man/man1/corvello.1.gz usr/share/man/man1/corvello-db.1.gz \
    usr/share/doc/corvello/copyright; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done

shown=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/corvello" --version)
[ "$shown" = "corvello $version" ] || fail "corvello --version printed \"$shown\""
"$root/usr/bin/corvello-db" create "$work/Address.mdb" >/dev/null ||
    fail "corvello-db create failed"
[ -s "$work/Address.mdb" ] || fail "corvello-db create made no book"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian found errors"; }
echo "corvello_${version}_amd64.deb: Depends: $depends"
