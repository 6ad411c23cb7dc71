#!/usr/bin/env bash
# Configures the build tree of a preset (CMakePresets.json: build, test or sanitize) and builds
# in it, saying little: one line naming what is built, then only what the compiler and linker have
# to say (warnings and errors), not the progress lines.
#   scripts/build.sh PRESET [-DNAME=VALUE]... [TARGET]...
# Without targets it builds everything the tree holds. JOBS (default: all cores) sets the jobs.
set -euo pipefail

preset=$1
shift
options=()
targets=()
for argument in "$@"; do
    case $argument in
        -D*) options+=("$argument") ;;
        *) targets+=("$argument") ;;
    esac
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --preset "$preset" "${options[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi

echo "Building ${targets[*]:-everything} with the $preset preset"
build=(cmake --build --preset "$preset" -j"${JOBS:-$(nproc)}")
[ ${#targets[@]} -gt 0 ] && build+=(--target "${targets[@]}")
"${build[@]}" 2>&1 | sed -E '/^\[ *[0-9]+%\] |^Consolidate compiler generated dependencies /d'
