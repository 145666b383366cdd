#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the offscreen tests, and the end-to-end
# tests against the real program under Xvfb with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

# A private X server and window manager for the end-to-end tests.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/tmp/tapestrel-xvfb.log 2>&1 &
xvfb=$!
cleanup() {
    kill "${wm:-}" "$xvfb" 2>/dev/null || true
    [[ -n "${cups_started:-}" ]] && scripts/printer.sh stop || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=$display openbox >/tmp/tapestrel-openbox.log 2>&1 &
wm=$!
export TAPESTREL_TEST_DISPLAY=$display

# A PDF printer as the default, where this user may set one up.
if [[ -x scripts/printer.sh ]] && [[ $(id -u) -eq 0 ]]; then
    if scripts/printer.sh start; then cups_started=1; fi
fi

cd build
ctest --output-on-failure -j"$(nproc)" "$@"
