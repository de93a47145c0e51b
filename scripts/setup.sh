#!/usr/bin/env bash
# Installs the Debian packages a command needs, only when some are missing.
#   scripts/setup.sh play   what building and playing the game needs
#   scripts/setup.sh web    that, and what the page's build needs (./web.sh)
#   scripts/setup.sh test   that, and what the tests, benchmarks and packaging need
set -eu
what="${1:-play}"
pkgs="build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-image-dev
libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev nlohmann-json3-dev libsqlite3-dev zlib1g-dev
libcli11-dev fonts-dejavu-core vorbis-tools"
# The page's fonts are cut with fonttools; brotli is the compression its files are sent in.
web="fonttools brotli"
case "$what" in
  play) ;;
  web) pkgs="$pkgs $web" ;;
  test) pkgs="$pkgs $web libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool clang
dpkg-dev file desktop-file-utils appstream" ;;
  *) echo "usage: scripts/setup.sh [play|web|test]" >&2; exit 2 ;;
esac
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # apt and dpkg write a line per file; keep them in a log and show it only on failure.
  log="$(mktemp -t humanwall-setup.XXXXXX)"
  if ! { $sudo apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
       } >"$log" 2>&1; then
    cat "$log" >&2
    echo "scripts/setup.sh: installing the packages failed (log above)" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  echo "Installed."
fi
