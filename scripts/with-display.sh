#!/usr/bin/env bash
# Runs a command on the current display, or on a private Xvfb server when there is none, taken
# from KESTOVER_DISPLAYS=FIRST-LAST when that is set (scripts/private-display.sh).
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
source "$(dirname "$0")/private-display.sh"
status=0
start_private_display || exit
trap 'kill "$private_display_pid" 2>/dev/null; wait "$private_display_pid" 2>/dev/null' EXIT
"$@" || status=$?
exit "$status"
