#!/usr/bin/env bash
# Installs what building, running and testing Зіббо needs on Debian 12,
# then configures and builds into ./build. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgif-dev libxrandr-dev
    fonts-sil-andika fonts-comic-neue fonts-liberation2
    xvfb xauth xdotool imagemagick
    openbox x11-utils desktop-file-utils
    mount
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_dir=${ZIBBO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZIBBO_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build_dir"
