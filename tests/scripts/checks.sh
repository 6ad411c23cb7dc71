# Sourced by the script tests that report every fault of a run rather than the first: a scratch
# folder, $work, removed when the script ends; fail, which says what failed and goes on; and
# finish, the script's last command, which says PASS when nothing failed and exits with the
# status.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
finish() {
    [ "$failed" -eq 0 ] && echo "PASS"
    exit "$failed"
}
