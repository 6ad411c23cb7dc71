#!/usr/bin/env bash
# scripts/install-deps.sh run by a user who is neither root nor has sudo, with two packages
# missing: it stops before running apt-get and prints the exact command for an administrator,
# which also shows what its options asked for, whatever their order. An unknown option is refused
# with the usage and status 2. dpkg, apt-get and apt's other tools are stand-ins on a PATH of
# their own, on which there is no node, npm or chromium, so nothing is looked up or installed.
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
printf '#!/bin/bash\nexit 0\n' >"$workdir/bin/apt-config"
printf '#!/bin/bash\nexit 0\n' >"$workdir/bin/apt-cache"
for tool in id dirname cat grep; do
    ln -s "$(command -v "$tool")" "$workdir/bin/$tool"
done
chmod -R a+rX "$workdir"
chmod a+x "$workdir/bin/"*

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
failed=0
# Each case: the arguments, the status expected, and the line expected in the output.
administrator="  apt-get update && apt-get install -y --no-install-recommends"
desktop="$administrator libbox2d-dev xdotool nodejs"
browser_tests="$administrator libbox2d-dev xdotool nodejs npm chromium"
usage_line="usage: scripts/install-deps.sh [--web] [--web-tests] [DIR]"
while IFS='|' read -r arguments expected_status expected_line; do
    read -r -a words <<<"$arguments"
    status=0
    output=$("${as_user[@]}" env -i PATH="$workdir/bin" "$BASH" "$workdir/install-deps.sh" \
        "${words[@]}" 2>&1) || status=$?
    problem=
    if [ "$status" -ne "$expected_status" ]; then
        problem="status $status, not $expected_status"
    elif [ -e "$workdir/apt-get-ran" ]; then
        problem="apt-get ran: $(cat "$workdir/apt-get-ran")"
    elif ! grep -qxF -- "${!expected_line}" <<<"$output"; then
        problem="no line '${!expected_line}'"
    elif [ "$expected_status" -eq 1 ] && ! grep -q "neither root nor have sudo" <<<"$output"; then
        problem="no reason given"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL: install-deps.sh $arguments: $problem"
        echo "--- output:"
        echo "$output"
        failed=1
    fi
    rm -f "$workdir/apt-get-ran"
done <<'CASES'
|1|desktop
--web --web-tests web-tree|1|browser_tests
--web-tests --web|1|browser_tests
web-tree --web-tests|1|browser_tests
--bogus|2|usage_line
--web --web-tets web-tree|2|usage_line
web-tree|2|usage_line
--web one two|2|usage_line
CASES
[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
