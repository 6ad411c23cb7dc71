#!/usr/bin/env bash
# scripts/install-deps.sh run by a user who is neither root nor has sudo, with two packages
# missing: it stops before running apt-get and prints the exact command for an administrator.
# dpkg and apt-get are stand-ins on a PATH of their own, so nothing is looked up or installed.
#   install_deps_test.sh SOURCE_DIR
set -euo pipefail

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
chmod 755 "$workdir"
mkdir "$workdir/bin"
# The script runs from a copy that any user can read, wherever the source tree lives.
cp "$1/scripts/install-deps.sh" "$workdir/install-deps.sh"
cat >"$workdir/bin/dpkg" <<'STUB'
#!/bin/bash
case "$2" in libbox2d-dev | xdotool) exit 1 ;; esac
exit 0
STUB
cat >"$workdir/bin/apt-get" <<STUB
#!/bin/bash
echo "apt-get \$*" >"$workdir/apt-get-ran"
STUB
ln -s "$(command -v id)" "$workdir/bin/id"
chmod -R a+rX "$workdir"
chmod a+x "$workdir/bin/dpkg" "$workdir/bin/apt-get"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
status=0
output=$("${as_user[@]}" env -i PATH="$workdir/bin" "$BASH" "$workdir/install-deps.sh" 2>&1) ||
    status=$?

fail() {
    echo "FAIL: $1"
    echo "--- output (status $status):"
    echo "$output"
    exit 1
}
[ "$status" -ne 0 ] || fail "the script succeeded"
[ ! -e "$workdir/apt-get-ran" ] || fail "apt-get ran: $(cat "$workdir/apt-get-ran")"
grep -qxF "  apt-get update && apt-get install -y --no-install-recommends libbox2d-dev xdotool" \
    <<<"$output" || fail "no command line for the administrator"
grep -q "neither root nor have sudo" <<<"$output" || fail "no reason given"
echo "PASS"
