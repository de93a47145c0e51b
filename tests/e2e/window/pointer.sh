#!/usr/bin/env bash
# Moves the real X pointer over the game's window as a player's hand would, in the game's
# reference pixels (800 x 480, origin bottom-left). The window may have any size: the picture
# keeps 800:480 in whole pixels, centred, with black bars around it, and this script finds
# each point on it by itself, so the game's own mouse mapping is what gets tested.
#
#   pointer.sh WINDOW click X Y     press and release at (X, Y)
#   pointer.sh WINDOW press X Y     move to (X, Y) and hold the button down
#   pointer.sh WINDOW move X Y      move to (X, Y), the button as it is
#   pointer.sh WINDOW release       let the button go where the pointer is
#   pointer.sh WINDOW where X Y     print the window pixel of (X, Y) as "x y"
#
# Needs DISPLAY and xdotool. X and Y may have decimals.
set -eu

usage() {
    sed -n '2,14p' "$0" >&2
    exit 2
}

[ $# -ge 2 ] || usage
window=$1
action=$2
shift 2

# The window's pixel of a reference point, with the same layout rule as the game's renderer.
to_window() {
    local geometry width height
    geometry=$(xdotool getwindowgeometry --shell "$window")
    width=$(printf '%s\n' "$geometry" | sed -n 's/^WIDTH=//p')
    height=$(printf '%s\n' "$geometry" | sed -n 's/^HEIGHT=//p')
    if [ -z "$width" ] || [ -z "$height" ]; then
        echo "pointer.sh: no geometry for window $window" >&2
        exit 1
    fi
    awk -v w="$width" -v h="$height" -v x="$1" -v y="$2" 'BEGIN {
        s = w / 800; if (h / 480 < s) s = h / 480
        pw = int(800 * s + 0.5); if (pw > w) pw = w
        ph = int(480 * s + 0.5); if (ph > h) ph = h
        ox = int((w - pw) / 2); oy = int((h - ph) / 2)
        printf "%d %d\n", int(ox + x * s + 0.5), int(oy + (480 - y) * s + 0.5)
    }'
}

move_to() {
    local at
    at=$(to_window "$1" "$2")
    # shellcheck disable=SC2086  # "x y" are two arguments
    xdotool mousemove --window "$window" $at
}

case $action in
    click)
        [ $# -eq 2 ] || usage
        move_to "$1" "$2"
        # A person's click lasts a few frames; a press and release inside one frame is a
        # different test.
        xdotool sleep 0.03 mousedown 1 sleep 0.09 mouseup 1
        ;;
    press)
        [ $# -eq 2 ] || usage
        move_to "$1" "$2"
        xdotool sleep 0.03 mousedown 1
        ;;
    move)
        [ $# -eq 2 ] || usage
        move_to "$1" "$2"
        ;;
    release)
        [ $# -eq 0 ] || usage
        xdotool mouseup 1
        ;;
    where)
        [ $# -eq 2 ] || usage
        to_window "$1" "$2"
        ;;
    *)
        usage
        ;;
esac
