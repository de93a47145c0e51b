#!/usr/bin/env bash
# Builds Human Wall for the browser and serves it on localhost:
#   ./web.sh                build, then serve on port 8080 (./web.sh --port N for another)
#   ./web.sh --build-only   build only; the page is in build/web/site
# The libraries are built once from Debian's source packages into
# ${XDG_CACHE_HOME:-~/.cache}/humanwall-web (see scripts/web-libs.sh); later builds only
# rebuild the game.
set -eu
cd "$(dirname "$0")"
serve=1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port="$2"; shift ;;
    *) echo "web.sh: unknown argument $1 (use --build-only or --port N)" >&2; exit 2 ;;
  esac
  shift
done

prefix="$(scripts/web-libs.sh | tail -1)"
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The sounds are rendered by the desktop build's synthesiser, and the page's icons drawn by its
# SVG loader, which run here, not in the page.
scripts/setup.sh web
cmake --preset release >/dev/null
cmake --build --preset release --target hw_sounds hw_page_icons >/dev/null

# Libraries built anew (another version, other flags) sit in another folder, and CMake would
# keep finding the old ones by the paths it cached: the build folder's cache starts afresh.
[ "$(cat build/web/.libraries 2>/dev/null)" = "$prefix" ] || rm -f build/web/CMakeCache.txt
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DHW_WEB_PREFIX="$prefix" -DHW_WEB_SOUNDS="$PWD/build/release/generated/sounds" \
  -DHW_WEB_ICONS="$PWD/build/release/icons/page" >/dev/null
echo "$prefix" >build/web/.libraries
cmake --build build/web -j "$(nproc)"

if [ "$serve" -eq 1 ]; then
  echo "Open the address below in a browser (a phone on this network needs a tunnel or a proxy)."
  exec node web/serve.mjs build/web/site "$port"
fi
