#!/usr/bin/env bash
# Starts the program on an X server of its own (Xvfb, on a display of KESTOVER_DISPLAYS=FIRST-LAST
# when that is set), drives the car to the right for a few seconds with real key events, then
# brakes hard, and saves a picture of the window during the skid, while the locked wheels throw
# smoke.
#   scripts/screenshot.sh PROGRAM OUTPUT.png [PROGRAM ARGUMENTS...]
# DRIVE_SECONDS (default 2.5) sets how long the car drives before it brakes.
set -euo pipefail

program=$1
output=$2
shift 2
drive_seconds=${DRIVE_SECONDS:-2.5}
skid_seconds=0.6

workdir=$(mktemp -d)
server_pid=
program_pid=
cleanup() {
    set +e
    for pid in $program_pid $server_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$workdir"
}
trap cleanup EXIT

# A free display, from KESTOVER_DISPLAYS's range when that is set.
source "$(dirname "$0")/private-display.sh"
start_private_display || exit
server_pid=$private_display_pid

"$program" "$@" &
program_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Box2D Version' | head -n 1)
if [ -z "$window" ]; then
    echo "screenshot: the program's window did not appear" >&2
    exit 1
fi

# Without a window manager the window is left one pixel off the screen, where the picture would
# lose a row and a column: place it at the corner. Key events go to the window under the pointer,
# as nothing gives it the focus.
xdotool windowmove --sync "$window" 0 0
xdotool mousemove --window "$window" 10 100
sleep 0.5
xdotool keydown d
sleep "$drive_seconds"
xdotool keydown s
sleep "$skid_seconds"
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
xdotool keyup s keyup d
echo "kestover: picture of the window after driving for $drive_seconds s and braking: $output"
