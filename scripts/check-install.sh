#!/usr/bin/env bash
# Installs the game into a staging folder and checks the installed tree as a desktop would see it:
# every file in its place, the launcher and the metadata clean under their validators, the icons at
# their sizes, the staged binary running from elsewhere with only its installed files, and a .deb
# whose dependencies name the libraries the game links.
#   scripts/check-install.sh [BUILD_DIR]   (default build/test, configured as scripts/test.sh does)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

dir="${1:-$root/build/test}"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_WERROR=ON -DTESK_BENCH=OFF >/dev/null
fi
cmake --build "$dir" -j"$(nproc)" --target tesk tesk_http tesk_app_icons tesk_docs >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
DESTDIR="$stage" cmake --install "$dir" --prefix /usr >/dev/null

id=io.github.tesk.Tesk
failed=0
checks=0
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    echo "install check failed: $what" >&2
    failed=$((failed + 1))
  fi
}
# Width and height of a PNG from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

u="$stage/usr"
for f in bin/tesk "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         "share/icons/hicolor/scalable/apps/$id.svg" share/man/man6/tesk.6.gz share/doc/tesk/LICENSE share/doc/tesk/copyright share/doc/tesk/changelog.gz \
         share/doc/tesk/fonts/Inter.txt share/doc/tesk/fonts/Liberation.txt share/doc/tesk/fonts/DejaVu.txt; do
  check "$f is installed" test -s "$u/$f"
done
check "the binary is executable" test -x "$u/bin/tesk"
module=$(find "$u/lib" -name libtesk-http.so 2>/dev/null | head -1)
check "the online module is installed beside the libraries" test -s "$module"
check "the game loads no HTTP library before it goes online" sh -c "! readelf -d '$u/bin/tesk' | grep -q httplib"
for s in 16 22 24 32 48 64 128 256 512; do
  png="$u/share/icons/hicolor/${s}x${s}/apps/$id.png"
  check "icon ${s}x${s}" test "$(png_size "$png" 2>/dev/null)" = "${s}x${s}"
done
check "the launcher is valid" desktop-file-validate "$u/share/applications/$id.desktop"
check "the metadata is valid" appstreamcli validate --no-net --explain "$u/share/metainfo/$id.metainfo.xml" >/dev/null
for lang in $(cat "$root/po/LINGUAS" 2>/dev/null || true); do
  check "the launcher speaks $lang" grep -q "^Comment\[$lang\]=" "$u/share/applications/$id.desktop"
  check "the metadata speaks $lang" grep -q "<summary xml:lang=\"$lang\">" "$u/share/metainfo/$id.metainfo.xml"
done
check "the OFL text goes with Inter" grep -q "SIL OPEN FONT LICENSE\|Open Font License" "$u/share/doc/tesk/fonts/Inter.txt"
check "the OFL text goes with Liberation" grep -q "Open Font License\|OFL" "$u/share/doc/tesk/fonts/Liberation.txt"
check "DejaVu's licence goes with DejaVu" grep -q "Bitstream Vera" "$u/share/doc/tesk/fonts/DejaVu.txt"
version=$("$u/bin/tesk" --version | awk 'NR == 1 {print $2}')
check "the changelog begins with this version" sh -c "zcat '$u/share/doc/tesk/changelog.gz' | head -1 | grep -qF 'tesk ($version)'"
# gzip -n: no file name and no time inside, so a rebuild gives the same bytes.
for gz in share/man/man6/tesk.6.gz share/doc/tesk/changelog.gz; do
  check "$gz holds no time stamp" test "$(od -An -tu1 -j4 -N4 "$u/$gz" | tr -d ' ')" = "0000"
done
check "the copyright file is machine-readable" grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$u/share/doc/tesk/copyright"
check "the man page reads" sh -c "man -l '$u/share/man/man6/tesk.6.gz' 2>/dev/null | grep -q -- '--data-dir'"
# An option in --help that the man page does not name yet is reported, not fatal: options come in often.
man_text=$(MANWIDTH=200 man -l "$u/share/man/man6/tesk.6.gz" 2>/dev/null | col -b || true)
for opt in $("$u/bin/tesk" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$opt" <<<"$man_text" || echo "install check warning: the man page does not name $opt (dist/linux/tesk.6)" >&2
done

# The staged game runs from another folder with a fresh home and nothing from the build tree.
home="$work/home"
mkdir -p "$home"
printf 'wait 0.3\nshot %s\nquit\n' "$work/shot.png" >"$work/script.txt"
run() { (cd / && env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$home" "$u/bin/tesk" "$@"); }
check "the staged game prints its version" sh -c "cd / && '$u/bin/tesk' --version | grep -q '^tesk '"
check "the staged game plays a script" run --headless --script "$work/script.txt" 2>/dev/null
check "the staged game draws" test "$(head -c 4 "$work/shot.png" | tail -c 3)" = "PNG"
check "the staged game keeps its store in the XDG data folder" test -f "$home/.local/share/tesk/prefs.sqlite3"

# The Debian package: the same files, and dependencies read off the linked libraries.
cpack --config "$dir/CPackConfig.cmake" -B "$work/pkg" -G DEB >/dev/null
deb=$(ls "$work"/pkg/tesk_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libsqlite3-0; do
  check "the package depends on $lib" grep -q "$lib" <<<"$depends"
done
# As a Debian game, the program goes to /usr/games there, and the launcher names it so.
(cd "$stage" && find usr -type f | sed 's|^usr/bin/tesk$|usr/games/tesk|' | sort) >"$work/staged.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort >"$work/packaged.txt"
check "the package holds the installed tree" diff -u "$work/staged.txt" "$work/packaged.txt"
dpkg-deb -x "$deb" "$work/unpacked"
check "the packaged game runs" sh -c "'$work/unpacked/usr/games/tesk' --version >/dev/null"
check "the packaged launcher starts /usr/games/tesk" grep -qx "Exec=/usr/games/tesk" "$work/unpacked/usr/share/applications/$id.desktop"
check "the packaged launcher is valid" desktop-file-validate "$work/unpacked/usr/share/applications/$id.desktop"

# Debian's own package checker, where it is installed (it is large, so the set-up does not bring it).
if command -v lintian >/dev/null; then
  check "lintian finds nothing to say of the package" sh -c "lintian --tag-display-limit 0 '$deb' 2>&1 | grep -v 'root privileges' | { ! grep -E '^[EW]: '; }"
else
  echo "install check note: lintian is not installed here; the package was not run through it" >&2
fi

echo "install checks: $((checks - failed)) of $checks passed (package: $(basename "$deb"))"
[ "$failed" -eq 0 ]
