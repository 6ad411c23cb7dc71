#!/usr/bin/env bash
# `kestover --help` and `--version` (also -h and -V), and `kestover-trace --version`, with no
# display at all: status 0, the answer on stdout, nothing on stderr, and status 1 with one line
# on stderr when stdout cannot be written (full or closed), for every output of both programs; the help lists every row of the README's
# keys-and-mouse table, one line each. Any other argument still goes to the
# windowing library, which then finds no display.
#   usage_test.sh KESTOVER KESTOVER_TRACE VERSION README
set -euo pipefail
kestover=$1
trace=$2
version=$3
readme=$4

source "$(dirname "$0")/checks.sh"

# Runs PROGRAM ARGUMENT... without DISPLAY; sets status, out (stdout) and err (stderr).
run() {
    status=0
    env -u DISPLAY "$@" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# PROGRAM ARGUMENT FIRST_LINE: answered with status 0, on stdout only, first line as given.
expect_answer() {
    run "$1" "$2"
    local shown="$(basename "$1") $2"
    [ "$status" -eq 0 ] || fail "$shown: status $status ($err)"
    [ -z "$err" ] || fail "$shown: stderr: $err"
    [ "$(head -n 1 <<<"$out")" = "$3" ] || fail "$shown: first line '$(head -n 1 <<<"$out")'"
}

help_line="usage: kestover [--help | --version] [WINDOWING OPTION]..."
for argument in --help -h; do
    expect_answer "$kestover" "$argument" "$help_line"
done
for argument in --version -V; do
    expect_answer "$kestover" "$argument" "kestover $version"
    grep -qE '^Box2D [0-9]+\.[0-9]+\.[0-9]+$' <<<"$out" ||
        fail "kestover $argument: no physics library version: $out"
done
expect_answer "$trace" --version "kestover-trace $version"

run "$kestover" --help
for option in "-geometry WxH+X+Y" "-display DISPLAY" "-iconic" "-sync"; do
    grep -qF -- "  $option " <<<"$out" || fail "--help: no line for $option"
done
grep -qE '^More in .*README\.md' <<<"$out" || fail "--help: does not say where the README is"
# Each README row, its backticks dropped, is one help line: the input, two spaces or more, the
# action.
has_row() {
    local line rest
    while IFS= read -r line; do
        rest=${line#"  $1"}
        [ "$rest" != "$line" ] && [[ $rest == "  "* ]] || continue
        rest=${rest#"${rest%%[! ]*}"}
        [ "$rest" = "$2" ] && return 0
    done <<<"$out"
    return 1
}
rows=0
while IFS='|' read -r _ input action _; do
    input=$(sed -E 's/`//g; s/^ +| +$//g' <<<"$input")
    action=$(sed -E 's/`//g; s/^ +| +$//g' <<<"$action")
    rows=$((rows + 1))
    has_row "$input" "$action" || fail "--help: no line for the README's row '$input'"
done < <(sed -n '/^| input | action |$/,/^$/p' "$readme" | sed '1,2d;/^$/d')
[ "$rows" -gt 10 ] || fail "found only $rows rows of the README's keys table"

# An answer or a trace that cannot be written is an error, as in the standard tools: status 1
# and one line on stderr saying so, on a full disk as on a closed standard output. Each case: the
# program, the name its message starts with (kestover-trace names itself as it was started), its
# argument, where its output goes, and the message after the name.
while read -r program name argument output reason; do
    shown="$(basename "$program") $argument $output"
    status=0
    if [ "$output" = ">&-" ]; then
        env -u DISPLAY "$program" "$argument" >&- 2>"$work/err" || status=$?
    else
        env -u DISPLAY "$program" "$argument" >"$output" 2>"$work/err" || status=$?
    fi
    [ "$status" -eq 1 ] || fail "$shown: status $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qxF "$name: $reason" "$work/err" ||
        fail "$shown: stderr '$(cat "$work/err")'"
done <<CASES
$kestover kestover --help /dev/full write error: No space left on device
$kestover kestover --version /dev/full write error: No space left on device
$kestover kestover --help >&- write error: Bad file descriptor
$kestover kestover --version >&- write error: Bad file descriptor
$trace $trace --help /dev/full write error: No space left on device
$trace $trace --version /dev/full write error: No space left on device
$trace $trace --help >&- write error: Bad file descriptor
$trace $trace --version >&- write error: Bad file descriptor
$trace $trace d:120 >&- write error: Bad file descriptor
CASES

# Not an option that answers without a display: the window needs one, and there is none.
run "$kestover" -geometry 200x100
[ "$status" -ne 0 ] || fail "-geometry without a display: status 0"
[ -z "$out" ] || fail "-geometry without a display: stdout: $out"

finish
