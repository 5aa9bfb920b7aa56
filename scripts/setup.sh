#!/usr/bin/env bash
# Installs what building, running and testing Зіббо needs on Debian 12,
# then configures and builds into ./build. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgif-dev libxrandr-dev
    fonts-sil-andika fonts-comic-neue fonts-liberation2
    xvfb xauth xdotool imagemagick
    openbox x11-utils desktop-file-utils libsm-dev
    mount
)

ensure_packages "${packages[@]}"

build_dir=${ZIBBO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZIBBO_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build_dir"
