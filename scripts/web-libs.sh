#!/usr/bin/env bash
# Builds the libraries the game links (SDL2, SDL2_image, FreeType, SDL2_ttf,
# SDL2_mixer, Box2D) for the browser with emscripten, from Debian's own source
# packages, into a cache outside the clone. The cache folder is named after the
# source package versions, the emscripten version and this script, so a later
# build (even from a fresh clone) reuses it, and any change builds a fresh one.
# Prints the install prefix on its last line.
#
# Only what the game uses is built: static libraries, no tests, no samples, SVG
# and PNG through SDL2_image's built-in decoders, WAV and Ogg Vorbis sound (SDL2_mixer's
# own stb_vorbis decoder, no further library), no text shaper.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
jobs="${HW_WEB_JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

need=""
for p in emscripten dpkg-dev cmake ninja-build nlohmann-json3-dev nodejs xz-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
  echo "Installing:$need" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $need >&2
fi
# Debian's emscripten looks for its JavaScript tools among Debian's node modules;
# a node installed elsewhere does not search there.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# Source packages: Debian name and the folder its source unpacks to.
srcpkgs="libsdl2 libsdl2-image freetype libsdl2-ttf libsdl2-mixer box2d zlib"

# Source packages come through apt: add deb-src entries beside the machine's own
# apt sources, taking their addresses from those files.
have_src() { apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; }
if ! have_src; then
  echo "Adding deb-src entries beside the apt sources" >&2
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/humanwall-deb-src.sources >/dev/null
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n -e 's/^deb /deb-src /p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/humanwall-deb-src.list >/dev/null
  fi
  $sudo apt-get update -qq
  have_src || { echo "web-libs: apt offers no source packages" >&2; exit 1; }
fi

versions=""
for p in $srcpkgs; do
  v="$(apt-cache showsrc "$p" | sed -n 's/^Version: //p' | sort -V | tail -1)"
  versions="$versions $p=$v"
done
emver="$(emcc --version | head -1 | sed -n 's/.* \([0-9][0-9.]*\) .*/\1/p')"
json="$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)"
key="$(printf '%s\n' "$versions" "emcc=$emver" "json=$json" | cat - "$0" | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/humanwall-web"
prefix="$cache/$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "Building the browser libraries into $prefix (once; emcc $emver)" >&2
work="$cache/build-$key.$$"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
trap 'rm -rf "$work"' EXIT
# Newest version first; a mirror that lists a version but no longer holds its files (seen with
# security updates) falls back to the next.
for p in $srcpkgs; do
  got=""
  for v in $(apt-cache showsrc "$p" | sed -n 's/^Version: //p' | sort -rV); do
    if (cd "$work/src" && apt-get source -qq "$p=$v" >/dev/null 2>>"$work/apt-source.log"); then
      got=1
      break
    fi
  done
  [ -n "$got" ] || { cat "$work/apt-source.log" >&2; echo "web-libs: no source of $p" >&2; exit 1; }
done

srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

# emcmake points CMake at emscripten's toolchain; CMAKE_FIND_ROOT_PATH lets each
# library find the ones built before it in the prefix. The libraries are compiled for size:
# they are most of the page's code, which a phone downloads before the menu is drawn
# (-Os takes a twentieth off the compressed wasm against -O3).
build() {
  local name="$1" dir
  shift
  dir="$(srcdir "$name")"
  echo "  $name ($(basename "$dir"))" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS_RELEASE="-Os -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-Os -DNDEBUG" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || {
    tail -40 "$work/$name.log" >&2
    echo "web-libs: building $name failed" >&2
    exit 1
  }
}

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_BMP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF
# zlib with its own configure script (its CMake build adds a shared library and examples),
# before FreeType: FreeType reads gzip fonts with it rather than with its own copy, whose
# functions would clash with zlib's where the game links zlib too.
dir="$(srcdir zlib)"
echo "  zlib ($(basename "$dir"))" >&2
(cd "$dir" && CFLAGS="-Os" emconfigure ./configure --static --prefix="$prefix" >"$work/zlib.log" 2>&1 &&
  emmake make -j "$jobs" libz.a >>"$work/zlib.log" 2>&1 &&
  mkdir -p "$prefix/lib" "$prefix/include" && cp libz.a "$prefix/lib/" &&
  cp zlib.h zconf.h "$prefix/include/") || {
  tail -40 "$work/zlib.log" >&2
  echo "web-libs: building zlib failed" >&2
  exit 1
}

build freetype -DFT_REQUIRE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
  -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
build libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_WAVE=ON
build box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# nlohmann-json is headers only: the prefix gets its own copy, since the host's
# include folder also holds the host's C library headers.
mkdir -p "$prefix/include"
cp -r /usr/include/nlohmann "$prefix/include/"
printf '%s\n' "$versions" "emcc=$emver" "json=$json" >"$prefix/versions.txt"
touch "$prefix/.complete"
echo "$prefix"
