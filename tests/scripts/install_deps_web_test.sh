#!/usr/bin/env bash
# scripts/install-deps.sh --web on a machine whose package sources have no deb-src lines, in both
# of apt's formats: it writes the same entries as deb-src (and no second copy of an entry that is
# deb-src already), unpacks the two source packages without their testbed, samples, unit tests,
# examples and demo window, and a second run fetches nothing. apt reads a configuration that
# points it at sources lists of the test's own; dpkg, apt-cache, apt-get and sudo are stand-ins,
# so nothing is looked up or installed.
#   install_deps_web_test.sh SOURCE_DIR
set -euo pipefail

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
mkdir -p "$workdir/bin" "$workdir/etc/apt/sources.list.d"
cat >"$workdir/apt.conf" <<CONF
Dir::Etc "$workdir/etc/apt/";
CONF
cat >"$workdir/etc/apt/sources.list" <<'LIST'
# the main archive
deb [ signed-by=/usr/share/keyrings/archive.gpg ] http://mirror.example/debian bookworm main contrib
LIST
cat >"$workdir/etc/apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# security updates
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/archive.gpg

Types: deb-src
URIs: http://sources.example/debian
Suites: bookworm
Components: main
SOURCES

stub() {
    cat >"$workdir/bin/$1"
    chmod +x "$workdir/bin/$1"
}
stub dpkg <<'STUB'
#!/bin/bash
exit 0
STUB
stub node <<'STUB'
#!/bin/bash
STUB
stub apt-cache <<'STUB'
#!/bin/bash
exit 0
STUB
stub sudo <<'STUB'
#!/bin/bash
exec "$@"
STUB
# apt-get source unpacks a package with the parts that must go and the parts that must stay.
stub apt-get <<STUB
#!/bin/bash
echo "\$*" >>"$workdir/apt-get-calls"
[ "\$1" = source ] || exit 0
case "\$3" in
    box2d) mkdir -p box2d-2.4.1/{src,include,testbed,samples,unit-test,extern} ;;
    imgui) mkdir -p imgui-1.86/{backends,examples} && touch imgui-1.86/{imgui.cpp,imgui_demo.cpp} ;;
esac
STUB

run() {
    APT_CONFIG="$workdir/apt.conf" PATH="$workdir/bin:$PATH" \
        bash "$1/scripts/install-deps.sh" --web "$workdir/web" 2>&1
}
fail() {
    echo "FAIL: $1"
    echo "--- output:"
    echo "$output"
    exit 1
}
output=$(run "$1") || fail "the script failed"

expected="Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/archive.gpg

Types: deb-src
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/archive.gpg"
written="$workdir/etc/apt/sources.list.d/kestover-deb-src.sources"
[ -f "$written" ] || fail "no $written"
[ "$(cat "$written")" = "$expected" ] ||
    fail "deb-src entries: $(diff <(echo "$expected") "$written")"
grep -qx "update -q" "$workdir/apt-get-calls" || fail "no apt-get update after adding them"

deps=$workdir/web/deps
for kept in box2d/src box2d/include imgui/backends imgui/imgui.cpp; do
    [ -e "$deps/$kept" ] || fail "$kept was not unpacked"
done
for removed in box2d/testbed box2d/samples box2d/unit-test box2d/extern imgui/examples \
    imgui/imgui_demo.cpp; do
    [ ! -e "$deps/$removed" ] || fail "$removed was kept"
done

calls=$(grep -c "^source" "$workdir/apt-get-calls")
output=$(run "$1") || fail "the second run failed"
[ "$(grep -c "^source" "$workdir/apt-get-calls")" -eq "$calls" ] ||
    fail "the second run fetched the source packages again"
echo "PASS"
