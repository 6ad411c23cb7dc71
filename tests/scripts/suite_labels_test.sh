#!/usr/bin/env bash
# Every `ctest -L LABEL` that the testing guide names selects tests in this build tree, and every
# test carries one of those labels, so the guide's list of suites leaves none out. The labels
# given after the tree are those of suites that run in another tree only: here they select none.
#   suite_labels_test.sh GUIDE BUILD_DIR [LABEL_OF_ANOTHER_TREE...]
set -euo pipefail
guide=$1
cd "$2"
shift 2
elsewhere=" $* "

mapfile -t labels < <(grep -oE '`(ctest )?-L [a-z0-9]+`' "$guide" | sed -E 's/`(ctest )?-L ([a-z0-9]+)`/\2/' |
    sort -u)
[ ${#labels[@]} -gt 0 ] || { echo "FAIL: the guide names no label"; exit 1; }

count() { ctest -N "$@" | sed -nE 's/^Total Tests: ([0-9]+)$/\1/p'; }
failed=0
for label in "${labels[@]}"; do
    n=$(count -L "^$label\$")
    echo "ctest -L $label: $n tests"
    if [[ $elsewhere == *" $label "* ]]; then
        [ "$n" -eq 0 ] || { echo "FAIL: ctest -L $label runs in another tree, not here"; failed=1; }
    else
        [ "$n" -gt 0 ] || { echo "FAIL: ctest -L $label selects no test"; failed=1; }
    fi
done
all=$(IFS='|'; echo "${labels[*]}")
unlabelled=$(count -LE "^($all)\$")
[ "$unlabelled" -eq 0 ] || {
    echo "FAIL: $unlabelled tests carry none of the guide's labels:"
    ctest -N -LE "^($all)\$" | grep 'Test *#'
    failed=1
}
[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
