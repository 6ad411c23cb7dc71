#!/usr/bin/env bash
# Builds the browser build in build-web/: the page alone in build-web/page/ (index.html, index.js,
# index.wasm and favicon.svg), with Debian's emscripten, from the project's sources and the
# libraries' source packages that `scripts/install-deps.sh --web build-web` unpacked in
# build-web/deps. Says little, as build.sh does. JOBS (default: all cores) sets the jobs. It
# installs nothing: with --tests it also wants the browser tests' packages and driver, and says
# what installs them when one is missing. A target named builds that one (web-dist: the release
# archive).
#   scripts/build-web.sh [--tests] [TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-web

missing=()
command -v emcc >/dev/null 2>&1 || missing+=(emscripten)
[ -d "$tree/deps/box2d" ] && [ -d "$tree/deps/imgui" ] || missing+=("the libraries' sources")
install="make deps-web"
if [ "${1:-}" = --tests ]; then
    command -v chromium >/dev/null 2>&1 || [ -n "${CHROMIUM:-}" ] || missing+=(chromium)
    [ -d "$tree/driver/node_modules/puppeteer-core" ] || missing+=("the tests' driver")
    install="make deps-web-tests"
    shift
fi
target=${1:-}
if [ ${#missing[@]} -gt 0 ]; then
    list=$(printf '%s, ' "${missing[@]}")
    echo "build-web: missing ${list%, }: run \`$install\` first" >&2
    exit 1
fi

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
cmake --build "$tree" -j"${JOBS:-$(nproc)}" ${target:+--target "$target"} 2>&1 |
    sed -E '/^\[ *[0-9]+%\] |^Consolidate compiler generated dependencies /d'
