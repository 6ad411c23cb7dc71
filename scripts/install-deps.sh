#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with; does nothing when
# every one of them is already there.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libbox2d-dev freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libimgui-dev
    libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
    xvfb xauth xdotool x11-utils imagemagick
)

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
