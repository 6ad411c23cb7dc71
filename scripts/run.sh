#!/usr/bin/env bash
# Starts the program; without a display it says so instead of failing inside the windowing library.
set -euo pipefail
program=$1
shift
if [ -z "${DISPLAY:-}" ]; then
    echo "kestover: no display (DISPLAY is not set); run it from a desktop session." >&2
    exit 1
fi
exec "$program" "$@"
