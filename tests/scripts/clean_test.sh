#!/usr/bin/env bash
# `make clean` removes the build trees and keeps the browser build's fetched parts (the
# libraries' unpacked sources and the tests' driver); `make distclean` removes those too. Run on
# stand-in trees in a folder of their own, with the project's Makefile.
#   clean_test.sh SOURCE_DIR
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1/Makefile" "$work/"
for path in build/kestover build-test/CMakeCache.txt build-sanitize/CMakeCache.txt \
    build-web/index.wasm build-web/CMakeCache.txt build-web/checks/box2d_timer_check.js \
    build-web/deps/box2d/CMakeLists.txt build-web/driver/node_modules/puppeteer-core/package.json; do
    mkdir -p "$work/$(dirname "$path")"
    touch "$work/$path"
done

failed=0
expect() {
    local state=$1 path=$2 after=$3
    if { [ "$state" = kept ] && [ ! -e "$work/$path" ]; } ||
        { [ "$state" = gone ] && [ -e "$work/$path" ]; }; then
        echo "FAIL: after make $after, $path is not $state"
        failed=1
    fi
}
make -s -C "$work" clean
for path in build build-test build-sanitize build-web/index.wasm build-web/CMakeCache.txt \
    build-web/checks; do
    expect gone "$path" clean
done
expect kept build-web/deps/box2d/CMakeLists.txt clean
expect kept build-web/driver/node_modules/puppeteer-core/package.json clean
make -s -C "$work" clean
expect kept build-web/deps/box2d/CMakeLists.txt "clean twice"
make -s -C "$work" distclean
expect gone build-web distclean
make -s -C "$work" distclean
[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
