#!/usr/bin/env bash
# Configures a build tree and builds in it, saying little: one line naming what is built, then
# only what the compiler and linker have to say (warnings and errors), not the progress lines.
#   scripts/build.sh BUILD_DIR [-DNAME=VALUE]... [TARGET]...
# Without targets it builds everything the tree holds. JOBS (default: all cores) sets the jobs.
set -euo pipefail

dir=$1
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
if ! cmake -S . -B "$dir" "${options[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi

echo "Building ${targets[*]:-everything} in $dir/"
build=(cmake --build "$dir" -j"${JOBS:-$(nproc)}")
[ ${#targets[@]} -gt 0 ] && build+=(--target "${targets[@]}")
"${build[@]}" 2>&1 | sed -E '/^\[ *[0-9]+%\] |^Consolidate compiler generated dependencies /d'
