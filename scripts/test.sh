#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs the whole test suite: the offscreen tests, and the end-to-end
# tests against the real program under Xvfb with a window manager. The build treats
# warnings as errors, and every C++ file must be in the project's clang-format style.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test --werror

# The whole tree as clang-format writes it (.clang-format): any difference fails the run.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
    find app src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run --Werror
fi

root=$(pwd)

# A private X server and window manager for the end-to-end tests. Xvfb picks a display
# number nobody uses and writes it out.
logs=$(mktemp -d /tmp/tapestrel-test.XXXXXX)
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$logs/display" 2>"$logs/xvfb.log" &
xvfb=$!
cleanup() {
    kill "${wm:-}" "$xvfb" 2>/dev/null || true
    if [[ -n "${cups_started:-}" ]]; then "$root/scripts/printer.sh" stop || true; fi
}
trap cleanup EXIT
for _ in $(seq 100); do
    [[ -s "$logs/display" ]] && break
    sleep 0.1
done
[[ -s "$logs/display" ]] || { echo "Xvfb did not start: see $logs/xvfb.log" >&2; exit 1; }
display=:$(head -n1 "$logs/display")
DISPLAY=$display openbox >"$logs/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
export TAPESTREL_TEST_DISPLAY=$display

# A PDF printer as the default, where this user may set one up.
if [[ -x scripts/printer.sh ]] && [[ $(id -u) -eq 0 ]]; then
    if scripts/printer.sh start; then cups_started=1; fi
fi

cd build
ctest --output-on-failure -j"$(nproc)" "$@"
