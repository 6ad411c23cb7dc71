#!/usr/bin/env bash
# The scripts' private X servers keep to KESTOVER_DISPLAYS=FIRST-LAST: scripts/with-display.sh
# runs its command on a display of the range and stops the server after it; a text that is no
# range is refused with one line and status 2 by the script, and with one line and status 1 by
# kestover-trace, which starts its own server, before either runs anything.
#   displays_test.sh SOURCE_DIR KESTOVER_TRACE
set -euo pipefail
source_dir=$1
trace=$2

failed=0
fail() {
    echo "FAIL: $1"
    failed=1
}

# A range far above the lowest free displays, which differs between processes side by side.
first=$((30000 + ($$ % 700) * 40 + 20))
last=$((first + 19))
status=0
display=$(env -u DISPLAY KESTOVER_DISPLAYS=$first-$last "$source_dir/scripts/with-display.sh" \
    bash -c 'xdpyinfo >/dev/null && echo "$DISPLAY"') || status=$?
number=${display#:}
if [ "$status" -ne 0 ] || ! [[ $number =~ ^[0-9]+$ ]] || [ "$number" -lt "$first" ] ||
    [ "$number" -gt "$last" ]; then
    fail "with-display.sh on $first-$last: status $status, display '$display'"
elif xdpyinfo -display "$display" >/dev/null 2>&1; then
    fail "the server on $display outlived with-display.sh"
fi

for range in 179-120 120 120- -179 a-b 59536-59536 000120-179 "120-179 "; do
    status=0
    errors=$(env -u DISPLAY KESTOVER_DISPLAYS="$range" "$source_dir/scripts/with-display.sh" \
        bash -c 'echo ran' 2>&1) || status=$?
    [ "$status" -eq 2 ] && [ "$(wc -l <<<"$errors")" -eq 1 ] &&
        grep -qF "KESTOVER_DISPLAYS='$range' is no range" <<<"$errors" ||
        fail "with-display.sh on '$range': status $status, said: $errors"
    status=0
    errors=$(env -u DISPLAY KESTOVER_DISPLAYS="$range" "$trace" d:1 2>&1 >/dev/null) || status=$?
    [ "$status" -eq 1 ] && [ "$(wc -l <<<"$errors")" -eq 1 ] &&
        grep -qF "KESTOVER_DISPLAYS='$range' is no range" <<<"$errors" ||
        fail "kestover-trace on '$range': status $status, said: $errors"
done
[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
