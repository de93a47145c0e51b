#!/usr/bin/env bash
# Does to the game's window what a desktop does: finds it, minimises and restores it, and moves
# the keyboard focus away from it and back. Test displays run no window manager, so where a
# manager would do the work (iconifying unmaps the window) this script does the same by hand.
#
#   window.sh find PID [SECONDS]    print the id of the "Human Wall" window of process PID
#   window.sh minimise WINDOW       iconify the window
#   window.sh restore WINDOW        map it again
#   window.sh focus WINDOW          give it the keyboard focus
#   window.sh unfocus WINDOW        give the keyboard focus to another window (the desktop)
#
# Needs DISPLAY and xdotool.
set -eu

usage() {
    sed -n '2,12p' "$0" >&2
    exit 2
}

[ $# -ge 2 ] || usage
action=$1
shift

# The desktop: the root window, the one window every display has.
root_window() {
    xdotool search --maxdepth 0 '' 2>/dev/null | head -n 1
}

case $action in
    find)
        pid=$1
        seconds=${2:-10}
        # --sync waits for the window to be mapped; timeout bounds the wait.
        id=$(timeout "$seconds" xdotool search --sync --onlyvisible --pid "$pid" --name '^Human Wall$' |
            head -n 1) || true
        [ -n "$id" ] || {
            echo "window.sh: process $pid shows no \"Human Wall\" window after ${seconds}s" >&2
            exit 1
        }
        echo "$id"
        ;;
    minimise)
        window=$1
        # Asks the window manager; with none running nothing happens, so unmap the window as
        # the manager would have done.
        xdotool windowminimize "$window"
        for _ in 1 2 3 4 5; do
            xdotool search --onlyvisible --name '^Human Wall$' 2>/dev/null | grep -qx "$window" ||
                exit 0
            sleep 0.1
        done
        xdotool windowunmap --sync "$window"
        ;;
    restore)
        xdotool windowmap --sync "$1"
        ;;
    focus)
        xdotool windowfocus --sync "$1"
        ;;
    unfocus)
        window=$1
        root=$(root_window)
        [ -n "$root" ] || {
            echo "window.sh: no root window found" >&2
            exit 1
        }
        xdotool windowfocus "$root"
        # The focus has really moved before this script returns.
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            [ "$(xdotool getwindowfocus 2>/dev/null || true)" != "$window" ] && exit 0
            sleep 0.05
        done
        echo "window.sh: window $window keeps the focus" >&2
        exit 1
        ;;
    *)
        usage
        ;;
esac
