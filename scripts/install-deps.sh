#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with; does nothing when
# every one of them is already there. Installing needs root: it runs apt-get through sudo when
# you are not root, and without sudo it stops at once with the command for an administrator.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    libbox2d-dev freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libimgui-dev
    libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
    xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick
    librsvg2-bin dpkg-dev desktop-file-utils file man-db lintian
)

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install="apt-get install -y --no-install-recommends ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: missing packages: ${missing[*]}" >&2
        echo "install-deps: installing them needs root, and you are neither root nor have sudo;" \
            "ask an administrator to run:" >&2
        echo "  apt-get update && $install" >&2
        exit 1
    fi
    as_root=(sudo)
fi

echo "install-deps: installing ${#missing[@]} missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: apt-get update"
"${as_root[@]}" apt-get update -q
echo "install-deps: $install"
if ! "${as_root[@]}" $install; then
    echo "install-deps: the installation failed; as root, this installs the packages:" >&2
    echo "  apt-get update && $install" >&2
    exit 1
fi
echo "install-deps: done"
