#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, freetype, SDL2_ttf, SDL2_image, SQLite)
# with emscripten from Debian's own source packages, into a prefix kept outside the checkout and keyed
# by what made it: a later run, or another clone on the same machine, only prints the prefix.
#
#   scripts/web-libs.sh          builds the prefix if it is missing and prints its path
#   scripts/web-libs.sh --key    prints the key only
#
# Every library is built -Os (that is where the page's size is saved) and with -pthread: the hint's
# search runs on a worker, and everything linked into a threaded program must itself be threaded.
# They are all C: no exception flag (the game links WebAssembly's own exceptions, which pass through
# C frames as they are). Each keeps only what the game reads: PNG pictures, OpenType and TrueType
# faces, a store of plain tables; and SVG pictures, for the page's icons drawn at the size they are shown.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

source_packages=(libsdl2 freetype libsdl2-ttf libsdl2-image sqlite3)
# The binary package that names each source package's version in the archive.
version_of=(libsdl2-dev libfreetype-dev libsdl2-ttf-dev libsdl2-image-dev libsqlite3-dev)

CFLAGS_WEB="-Os -pthread"

candidate_version() {
  apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ {print $2; exit}'
}

key() {
  {
    emcc --version 2>/dev/null | head -1
    for p in "${version_of[@]}"; do echo "$p $(candidate_version "$p")"; done
    echo "$CFLAGS_WEB"
    cat "${BASH_SOURCE[0]}"
  } | sha256sum | cut -c1-16
}

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/tesk"
prefix="$cache_root/web-prefix-$(key)"

if [ "${1:-}" = "--key" ]; then
  basename "$prefix"
  exit 0
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
# One builder at a time on a machine: a second run waits here, then finds the prefix made.
mkdir -p "$cache_root"
exec 9>"$cache_root/web-libs.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to fetch Debian's source packages" >&2; exit 1; }
  as_root=(sudo)
fi

work="$(mktemp -d "$cache_root/web-build.XXXXXX")"
src_list=/etc/apt/sources.list.d/tesk-web-src.sources
cleanup() {
  if [ -f "$src_list" ]; then
    "${as_root[@]}" rm -f "$src_list"
    "${as_root[@]}" apt-get update -qq >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The source entry comes from the machine's own binary entries: same mirrors, same suites.
fetch_sources() {
  local entries=""
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$src_list" ] && continue
    entries+="$(sed -e 's/^Types:.*deb\b.*$/Types: deb-src/' "$f")"$'\n\n'
  done
  if [ -f /etc/apt/sources.list ]; then
    # One-line entries become deb-src lines of the same form.
    local line
    while read -r line; do
      case "$line" in
      deb\ *) entries+="$(echo "$line" | awk '{
            opts=""; i=2
            if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts=opts" "$i; i++ } opts=opts" "$i; i++ }
            printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i+1)
            for (j=i+2; j<=NF; j++) printf " %s", $j
            printf "\n"
          }')"$'\n\n' ;;
      esac
    done </etc/apt/sources.list
  fi
  [ -n "$entries" ] || { echo "No apt sources to derive a source entry from" >&2; exit 1; }
  printf '%s' "$entries" | "${as_root[@]}" tee "$src_list" >/dev/null
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  (cd "$work" && apt-get source --download-only "${source_packages[@]}")
  "${as_root[@]}" rm -f "$src_list"
  "${as_root[@]}" apt-get update -qq >/dev/null 2>&1 || true
  local dsc
  for dsc in "$work"/*.dsc; do
    (cd "$work" && dpkg-source --skip-debianization -x "$(basename "$dsc")" >/dev/null 2>&1) ||
      (cd "$work" && dpkg-source -x "$(basename "$dsc")" >/dev/null)
  done
}

stage="$prefix.partial"
rm -rf "$stage"
mkdir -p "$stage"

emcmake_build() { # name, source dir, cmake options...
  local name="$1" dir="$2"
  shift 2
  echo "== $name"
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DCMAKE_CXX_FLAGS="$CFLAGS_WEB" \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" -DCMAKE_PREFIX_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; exit 1; }
  cmake --build "$work/build-$name" -j"${TESK_JOBS:-4}" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; exit 1; }
  cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; exit 1; }
}

srcdir() { find "$work" -maxdepth 1 -type d -name "$1" | head -1; }

fetch_sources

# SDL's own text conversions (UTF-8, UTF-16/32, Latin-1) are all it needs here: not the C library's
# iconv, whose East Asian tables weigh 150 KB.
emcmake_build sdl2 "$(srcdir 'libsdl2-2*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DHAVE_BUILTIN_ICONV=OFF -DHAVE_LIBICONV=OFF
# FreeType's driver list, cut to the faces the game embeds (TrueType and CFF OpenType) with the
# modules they draw through; the other drivers and renderers then drop out at the link.
ft="$(srcdir 'freetype-2*')"
cat >"$ft/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
MODULES
emcmake_build freetype "$ft" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
emcmake_build sdl2_ttf "$(srcdir 'libsdl2-ttf-2*')" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF
emcmake_build sdl2_image "$(srcdir 'libsdl2-image-2*')" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
# SQLite: Debian ships the full tree; the amalgamation is made offline with tclsh and the host compiler.
echo "== sqlite"
sq="$(srcdir 'sqlite3-3*')"
(cd "$sq" && ./configure >"$work/sqlite.log" 2>&1 && make sqlite3.c >>"$work/sqlite.log" 2>&1) ||
  { tail -40 "$work/sqlite.log"; exit 1; }
mkdir -p "$stage/include" "$stage/lib"
# shellcheck disable=SC2086
emcc $CFLAGS_WEB -c "$sq/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
  -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_JSON \
  -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_TCL_VARIABLE \
  -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_TRACE -DSQLITE_MAX_EXPR_DEPTH=0
emar rcs "$stage/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$sq/sqlite3.h" "$sq/sqlite3ext.h" "$stage/include/"

touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "$prefix"
