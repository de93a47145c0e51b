#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installed tree somewhere else and
# plays from there, started from an unrelated folder: the binary must find its data from
# its own place, and the desktop files must pass the freedesktop validators.
# Usage: moved_install_test.sh BUILD_DIR
set -eu
build="$1"
tmp="$(mktemp -d -t humanwall-install.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first/usr" >/dev/null
mv "$tmp/first" "$tmp/moved"
root="$tmp/moved/usr"
mkdir -p "$tmp/elsewhere" "$tmp/home"
cd "$tmp/elsewhere"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data"

for f in bin/humanwall share/humanwall/physics.json share/humanwall/scenes/GamePlay.json \
         share/humanwall/sounds/click.ogg \
         share/applications/io.github.humanwall.HumanWall.desktop \
         share/metainfo/io.github.humanwall.HumanWall.metainfo.xml \
         share/icons/hicolor/scalable/apps/humanwall.svg \
         share/icons/hicolor/64x64/apps/humanwall.png \
         share/icons/hicolor/256x256/apps/humanwall.png; do
  [ -f "$root/$f" ] || fail "$f is not installed"
done

out="$("$root/bin/humanwall" --check)" || fail "--check of the moved tree: $out"
echo "$out"
out="$(timeout 600 "$root/bin/humanwall" --headless --autoplay --battles 1 --seed 3)" ||
  fail "autoplay from the moved tree exited $?: $out"
echo "$out"
grep -q '^battle 1 level 1 ' <<<"$out" || fail "no battle line in: $out"
[ ! -e "$XDG_DATA_HOME/humanwall/prefs.sqlite3" ] || fail "autoplay without --prefs wrote the player's save"

desktop-file-validate "$root/share/applications/io.github.humanwall.HumanWall.desktop"
appstreamcli validate --no-net "$root/share/metainfo/io.github.humanwall.HumanWall.metainfo.xml"

# The data really is the moved tree's: without one of its templates the check fails and
# names the file there.
rm "$root/share/humanwall/templates/wall.json"
if out="$("$root/bin/humanwall" --check 2>&1)"; then
  fail "--check passed without templates/wall.json: $out"
fi
grep -q "wall.json" <<<"$out" || fail "the check did not name the missing template: $out"
echo "PASS"
