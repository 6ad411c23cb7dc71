#!/usr/bin/env bash
# Writes tests/recorded_traces.txt anew with a build's trace tool, after a change that is meant to
# move the car or change the columns: every "$ kestover-trace ARGUMENT..." line of the file is run
# again and what it prints is put under it; the text above the first of them stays as it is.
# Review the difference before committing it: trace_test compares the tool's output with it.
#   record_traces.sh BUILD_DIR     e.g. tests/scripts/record_traces.sh build-test
set -euo pipefail
trace=$1/kestover-trace
file=$(cd "$(dirname "$0")/.." && pwd)/recorded_traces.txt
[ -x "$trace" ] || { echo "no $trace: build it first" >&2; exit 1; }

new=$(mktemp)
trap 'rm -f "$new"' EXIT
sed -n '/^\$ /q;p' "$file" >"$new"
first=1
while read -r dollar program arguments; do
    if [ "$dollar" != '$' ] || [ "$program" != kestover-trace ]; then continue; fi
    [ "$first" -eq 1 ] || echo >>"$new"
    first=0
    echo "\$ kestover-trace $arguments" >>"$new"
    # The arguments are words without quotes or spaces in them, as the test reads them.
    # shellcheck disable=SC2086
    env -u DISPLAY "$trace" $arguments >>"$new"
done <"$file"
cp "$new" "$file"
