#!/usr/bin/env bash
# Starts the program. Without a display it runs it on a private X server instead, drives the car
# for a moment and saves a picture of the window, which it names in one line.
set -euo pipefail
program=$1
shift
if [ -z "${DISPLAY:-}" ]; then
    picture="$(dirname "$program")/kestover.png"
    "$(dirname "$0")/screenshot.sh" "$program" "$picture" "$@" >/dev/null
    echo "kestover: no display (DISPLAY is not set), so it ran on a private X server; picture of its window: $picture"
    exit 0
fi
exec "$program" "$@"
