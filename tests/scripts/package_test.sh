#!/usr/bin/env bash
# The Debian package, built from this build tree's install rules into a folder of its own: its
# name, its control fields (dependencies found from the linked libraries), its contents, and,
# extracted, a program that answers --version without a display, a desktop entry that passes
# desktop-file-validate and starts an installed program, a 256 x 256 icon, manual pages that
# render without a warning and hold what the code's tables say, and a copyright file with the
# licence; and lintian finds no fault.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2

source "$(dirname "$0")/checks.sh"

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
name="kestover_${version}-1_$(dpkg --print-architecture).deb"
deb="$work/$name"
[ -f "$deb" ] || { ls "$work"; echo "FAIL: no $name"; exit 1; }

info=$(dpkg-deb -I "$deb")
echo "$info"
field() { sed -nE "s/^ $1: (.*)$/\1/p" <<<"$info"; }
[ "$(field Package)" = kestover ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
depends=$(field Depends | tr ',|' '\n\n' | sed -E 's/^ +//; s/ .*$//')
for library in libbox2d2 libglut3.12 libglu1-mesa libx11-6 libstdc++6 libc6; do
    grep -qxF "$library" <<<"$depends" || fail "Depends names no $library: $(field Depends)"
done

contents=$(dpkg-deb -c "$deb")
echo "$contents"
for path in usr/bin/kestover usr/bin/kestover-trace usr/share/applications/kestover.desktop \
    usr/share/icons/hicolor/scalable/apps/kestover.svg \
    usr/share/icons/hicolor/256x256/apps/kestover.png usr/share/man/man6/kestover.6.gz \
    usr/share/man/man6/kestover-trace.6.gz usr/share/doc/kestover/README.md \
    usr/share/doc/kestover/docs/command-line.md usr/share/doc/kestover/docs/testing.md \
    usr/share/doc/kestover/docs/web.md usr/share/doc/kestover/docs/performance.md \
    usr/share/doc/kestover/copyright usr/share/doc/kestover/changelog.gz \
    usr/share/doc/kestover/changelog.Debian.gz usr/share/lintian/overrides/kestover; do
    grep -qE " \./$path$" <<<"$contents" || fail "not in the package: /$path"
done
owners=$(awk '{print $2}' <<<"$contents" | sort -u)
[ "$owners" = root/root ] || fail "owners other than root/root: $owners"

root="$work/root"
dpkg-deb -x "$deb" "$root"
version_line=$(env -u DISPLAY "$root/usr/bin/kestover" --version | head -n 1) ||
    fail "the extracted kestover --version failed"
[ "$version_line" = "kestover $version" ] || fail "kestover --version: '$version_line'"
trace_line=$(env -u DISPLAY "$root/usr/bin/kestover-trace" --version | head -n 1) ||
    fail "the extracted kestover-trace --version failed"
[ "$trace_line" = "kestover-trace $version" ] || fail "kestover-trace --version: '$trace_line'"
readme_line=$(env -u DISPLAY "$root/usr/bin/kestover" --help | tail -n 1)
[ "$readme_line" = "More in $root/usr/share/doc/kestover/README.md." ] ||
    fail "--help does not name the installed README: '$readme_line'"

desktop="$root/usr/share/applications/kestover.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
exec_program=$(sed -nE 's/^Exec=([^ ]+).*$/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_program" ] || fail "the desktop entry starts '$exec_program'"
icon=$(file "$root/usr/share/icons/hicolor/256x256/apps/kestover.png")
grep -qF "PNG image data, 256 x 256" <<<"$icon" || fail "icon: $icon"

for page in kestover kestover-trace; do
    file="$root/usr/share/man/man6/$page.6.gz"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.6: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$file" 2>/dev/null | grep -qE "^ +$page - " ||
        fail "$page.6 has no NAME line"
done

# The pages are completed from the code's tables: kestover(6) has every key and mouse action that
# --help lists, input and action, and kestover-trace(6) the columns that its --help names.
rendered() {
    LC_ALL=C MANWIDTH=1000 man -l "$root/usr/share/man/man6/$1.6.gz" 2>/dev/null | col -b |
        tr -s ' \t\n' '   '
}
page=$(rendered kestover)
keys=0
while IFS= read -r line; do
    [[ $line =~ ^\ \ ([^ ]+( [^ ]+)*)\ \ +(.+)$ ]] || continue
    action=${BASH_REMATCH[3]}
    keys=$((keys + 1))
    grep -qF -- "${BASH_REMATCH[1]} ${action^}." <<<"$page" ||
        fail "kestover.6 has no '${BASH_REMATCH[1]}' row: ${action^}."
done < <(env -u DISPLAY "$root/usr/bin/kestover" --help | sed -n '/^Keys and mouse/,/^$/p')
[ "$keys" -gt 10 ] || fail "found only $keys keys in --help"
columns=$(env -u DISPLAY "$root/usr/bin/kestover-trace" --help | grep -E '^  # frame ' | sed 's/^  //')
[ -n "$columns" ] || fail "kestover-trace --help names no columns"
grep -qF -- "$columns" <<<"$(rendered kestover-trace)" || fail "kestover-trace.6 lacks '$columns'"

copyright="$root/usr/share/doc/kestover/copyright"
head -n 1 "$copyright" | grep -qF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "copyright is not in Debian's machine-readable format"
grep -qF " Permission is hereby granted, free of charge" "$copyright" ||
    fail "copyright holds no licence text"

# Debian's own check of a package: no error and no warning.
lintian --fail-on error,warning "$deb" || fail "lintian"

finish
