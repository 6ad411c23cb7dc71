#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with; does nothing when
# every one of them is already there. Installing needs root: it runs apt-get through sudo when
# you are not root, and without sudo it stops at once with the command for an administrator.
# The options come in any order.
usage() {
    cat <<'USAGE'
usage: scripts/install-deps.sh [--web] [--web-tests] [DIR]
  (no option)  the desktop program's and its tests' packages, Node.js included
  --web        those and the browser build's: emscripten and python3 (make serve); Box2D's
               and Dear ImGui's source packages unpacked in DIR/deps (box2d/, imgui/)
  --web-tests  those of --web and the browser tests': chromium, npm and the driver of
               tests/web/package-lock.json, installed by npm in DIR/driver
  DIR          the folder of the browser build (build-web/ of the source tree by default)
The source packages need deb-src lines; when the machine has none, it adds them for the same
Debian sources it already uses, in /etc/apt/sources.list.d/kestover-deb-src.sources.
USAGE
}
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    libbox2d-dev freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libimgui-dev
    libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
    xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick
    librsvg2-bin dpkg-dev desktop-file-utils file man-db lintian
)
web=0
web_tests=0
web_tree=
for argument in "$@"; do
    case $argument in
        --web) web=1 ;;
        --web-tests) web=1 web_tests=1 ;;
        -h | --help)
            usage
            exit 0
            ;;
        -*)
            echo "install-deps: unknown option '$argument'" >&2
            usage >&2
            exit 2
            ;;
        *)
            if [ -n "$web_tree" ]; then
                echo "install-deps: one folder only, not '$web_tree' and '$argument'" >&2
                usage >&2
                exit 2
            fi
            web_tree=$argument
            ;;
    esac
done
if [ -n "$web_tree" ] && [ "$web" -eq 0 ]; then
    echo "install-deps: the folder '$web_tree' is for --web or --web-tests" >&2
    usage >&2
    exit 2
fi
web_tree=${web_tree:-$(dirname "$0")/../build-web}
web_sources=
web_driver=
if [ "$web" -eq 1 ]; then
    web_sources=$web_tree/deps
    packages+=(emscripten python3)
fi
[ "$web_tests" -eq 1 ] && web_driver=$web_tree/driver

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# Node.js, npm and the browser may come from elsewhere than Debian: any on PATH will do.
# Configuring the tests needs node, as the browser build does.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
if [ -n "$web_driver" ]; then
    command -v npm >/dev/null 2>&1 || missing+=(npm)
    command -v chromium >/dev/null 2>&1 || [ -n "${CHROMIUM:-}" ] || missing+=(chromium)
fi

# Where apt keeps the sources lists (/etc/apt/sources.list and /etc/apt/sources.list.d/ unless
# its configuration says otherwise).
source_list=/etc/apt/sources.list
source_parts=/etc/apt/sources.list.d/
if [ -n "$web_sources" ]; then
    eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
fi
deb_src_file=${source_parts%/}/kestover-deb-src.sources
# The machine's own package sources, as deb-src entries: one-line "deb" lines become "deb-src"
# stanzas and deb822 stanzas of type deb are copied as type deb-src.
deb_src_entries() {
    local file
    for file in "$source_list" "${source_parts%/}"/*.list; do
        [ -f "$file" ] || continue
        sed -nE 's/^[[:space:]]*deb[[:space:]]+//p' "$file" | while read -r first rest; do
            local options=
            if [[ $first == \[* ]]; then
                options=${first#[}
                while [[ $options != *\] ]]; do
                    read -r first rest <<<"$rest"
                    options+=" $first"
                done
                options=${options%]}
                read -r first rest <<<"$rest"
            fi
            read -r -a words <<<"$rest"
            echo "Types: deb-src"
            echo "URIs: $first"
            echo "Suites: ${words[0]}"
            [ ${#words[@]} -gt 1 ] && echo "Components: ${words[*]:1}"
            for option in $options; do
                case $option in
                    signed-by=*) echo "Signed-By: ${option#signed-by=}" ;;
                esac
            done
            echo
        done
    done
    for file in "${source_parts%/}"/*.sources; do
        [ -f "$file" ] && [ "$file" != "$deb_src_file" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
            {
                stanza = ""; binary = 0
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^#/) continue
                    if ($i ~ /^Types:/) {
                        if ($i ~ /[[:space:]]deb([[:space:]]|$)/) binary = 1
                        continue
                    }
                    stanza = stanza $i "\n"
                }
                if (binary) printf "Types: deb-src\n%s\n", stanza
            }' "$file"
    done
}

need_deb_src=0
if [ -n "$web_sources" ] && { [ ! -d "$web_sources/box2d" ] || [ ! -d "$web_sources/imgui" ]; }; then
    apt-cache showsrc box2d 2>/dev/null | grep -q '^Package:' || need_deb_src=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_deb_src" -eq 1 ]; then
    install="apt-get install -y --no-install-recommends ${missing[*]}"
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            [ ${#missing[@]} -gt 0 ] && echo "install-deps: missing packages: ${missing[*]}" >&2
            [ "$need_deb_src" -eq 1 ] &&
                echo "install-deps: no deb-src lines for Box2D's and Dear ImGui's sources" >&2
            echo "install-deps: installing them needs root, and you are neither root nor have sudo;" \
                "ask an administrator to run:" >&2
            [ "$need_deb_src" -eq 1 ] &&
                echo "  (add deb-src lines for this machine's Debian sources to $deb_src_file)" >&2
            echo "  apt-get update && $install" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    if [ "$need_deb_src" -eq 1 ]; then
        echo "install-deps: adding deb-src lines for this machine's Debian sources to $deb_src_file"
        deb_src_entries | "${as_root[@]}" tee "$deb_src_file" >/dev/null
    fi
    [ ${#missing[@]} -gt 0 ] &&
        echo "install-deps: installing ${#missing[@]} missing packages: ${missing[*]}"
    echo "install-deps: apt-get update"
    "${as_root[@]}" apt-get update -q
    if [ ${#missing[@]} -gt 0 ]; then
        echo "install-deps: $install"
        if ! "${as_root[@]}" $install; then
            echo "install-deps: the installation failed; as root, this installs the packages:" >&2
            echo "  apt-get update && $install" >&2
            exit 1
        fi
    fi
    echo "install-deps: done"
fi

# Only the libraries are built from the source packages: their testbed (with the third-party
# code it alone uses, Box2D's extern/), samples, unit tests, examples and demo window are
# removed as soon as they are unpacked.
fetch_source() {
    local package=$1 name=$2
    shift 2
    [ -d "$web_sources/$name" ] && return
    echo "install-deps: apt-get source $package (into $web_sources)"
    local unpack
    unpack=$(mktemp -d "$web_sources/.unpack-XXXXXX")
    (cd "$unpack" && apt-get source -q "$package" >/dev/null)
    local tree
    tree=$(find "$unpack" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    local part
    for part in "$@"; do
        rm -rf "${tree:?}/$part"
    done
    mv "$tree" "$web_sources/$name"
    rm -rf "$unpack"
}
if [ -n "$web_sources" ]; then
    mkdir -p "$web_sources"
    fetch_source box2d box2d testbed samples unit-test extern
    fetch_source imgui imgui examples imgui_demo.cpp
fi

# The driver is installed again only when the lock file changed; npm keeps its cache there too.
if [ -n "$web_driver" ]; then
    lock=$(dirname "$0")/../tests/web/package-lock.json
    if ! cmp -s "$lock" "$web_driver/node_modules/.kestover-lock.json"; then
        echo "install-deps: npm ci (the browser tests' driver, into $web_driver)"
        mkdir -p "$web_driver"
        cp "$(dirname "$lock")/package.json" "$lock" "$web_driver/"
        (cd "$web_driver" && npm ci --cache "$PWD/npm-cache" --no-audit --no-fund --loglevel=error)
        cp "$lock" "$web_driver/node_modules/.kestover-lock.json"
    fi
fi
