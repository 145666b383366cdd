#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the editor needs to build and run; with --test, also what
# the test suite needs; with --bench, what the benchmark of the real window needs. Then
# configures and builds into build/: everything, or with --target NAME (repeated) only the
# targets named, or with --no-build nothing. Safe to run again.
# --werror builds with warnings as errors and --asserts keeps the product's assertions (the
# test script's build); the build directory keeps both until they are given again.
set -euo pipefail
cd "$(dirname "$0")/.."

testing=""
benching=""
options=()
building=1
targets=()
while (($#)); do
    case "$1" in
    --test) testing=1 ;;
    --bench) benching=1 ;;
    --werror) options+=(-DTAPESTREL_WERROR=ON) ;;
    --asserts) options+=(-DTAPESTREL_ASSERTS=ON) ;;
    --no-build) building="" ;;
    --target) if [[ $# -ge 2 ]]; then shift; targets+=("$1"); else set -- --usage; continue; fi ;;
    *) echo "usage: $0 [--test] [--bench] [--werror] [--asserts] [--no-build | --target NAME]..." >&2
       exit 2 ;;
    esac
    shift
done

packages=(cmake g++ make pkg-config qt6-base-dev qt6-svg-dev libtidy-dev libpcre2-dev
          libenchant-2-dev
          libgl-dev qt6-qpa-plugins libqt6svg6 fonts-dejavu-core qt6-base-private-dev)
if [[ -n "$testing" ]]; then
    packages+=(xvfb xauth openbox xdotool x11-utils imagemagick poppler-utils util-linux
               desktop-file-utils appstream dpkg-dev clang-format lintian man-db groff-base file
               dbus dbus-x11 at-spi2-core python3-pyatspi orca xdg-utils hunspell-en-us)
    if [[ $(id -u) -eq 0 ]]; then
        packages+=(cups cups-bsd cups-client printer-driver-cups-pdf)
    fi
fi

# The benchmark of the real window: an X server with a window manager, and the XCB parts
# that send keys (XTEST) and see repaints (DAMAGE).
if [[ -n "$benching" ]]; then
    packages+=(xvfb xauth openbox libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev
               libxcb-keysyms1-dev)
fi
if [[ -n "$testing" ]]; then
    packages+=(libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev libxcb-keysyms1-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[[ -n "$building" ]] || exit 0
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)" ${targets[@]:+--target "${targets[@]}"}
