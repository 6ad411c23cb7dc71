#!/usr/bin/env bash
# scripts/build-web.sh installs nothing: on a tree without the libraries' sources and the
# tests' driver it stops with one line that says what installs them, for the page alone and
# with --tests, and builds nothing.
#   build_web_prerequisites_test.sh SOURCE_DIR
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scripts"
cp "$1/scripts/build-web.sh" "$work/scripts/"

failed=0
while IFS='|' read -r option expected; do
    status=0
    errors=$(bash "$work/scripts/build-web.sh" $option 2>&1 >/dev/null) || status=$?
    if [ "$status" -ne 1 ] || [ "$(wc -l <<<"$errors")" -ne 1 ] ||
        ! grep -qF "run \`$expected\` first" <<<"$errors" || [ -e "$work/build-web" ]; then
        echo "FAIL: build-web.sh $option: status $status, built: $([ -e "$work/build-web" ] &&
            echo yes || echo no), said:"
        echo "$errors"
        failed=1
    fi
done <<'CASES'
|make deps-web
--tests|make deps-web-tests
CASES
[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
