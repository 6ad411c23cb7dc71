#!/usr/bin/env bash
# Builds the browser build in build-web/: the page alone in build-web/page/ (index.html, index.js,
# index.wasm and favicon.svg), with Debian's emscripten, from the project's sources and the
# libraries' source packages that `scripts/install-deps.sh --web build-web/deps` unpacked there.
# Says little, as build.sh does. JOBS (default: all cores) sets the jobs; a target named builds
# that one (web-dist: the release archive).
#   scripts/build-web.sh [TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-web

# This machine's node may not look in Debian's own module folder, where emscripten's tools find
# theirs (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ ! -f "$tree/CMakeCache.txt" ]; then
    # emcmake's own emulator setting passes node a flag that newer versions refuse.
    if ! emcmake cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
fi
echo "Building the web page in $tree"
cmake --build "$tree" -j"${JOBS:-$(nproc)}" ${1:+--target "$1"} 2>&1 |
    sed -E '/^\[ *[0-9]+%\] |^Consolidate compiler generated dependencies /d'
