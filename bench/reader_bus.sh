#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times a screen reader's whole-text queries over the real accessibility bus
# (reader_bus.py) on a private X display, session bus and accessibility bus.
# Usage: bench/reader_bus.sh [PROGRAM [REPEATS]]   (PROGRAM: build/app/tapestrel)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/app/tapestrel}")
repeats=${2:-20}
work=$(mktemp -d /tmp/tapestrel-readerbus.XXXXXX)
auth=$work/xauthority
cookie=$(mcookie)
touch "$auth"
xauth -q -f "$auth" add :0 . "$cookie"
Xvfb -displayfd 1 -auth "$auth" -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
display=:$(head -n1 "$work/display")
xauth -q -f "$auth" add "$display" . "$cookie"
export XAUTHORITY=$auth DISPLAY=$display
dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    for _ in $(seq 50); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
        sleep 0.1
    done
    /usr/bin/python3 "$0" "$1" "$2" "$3"
' "$root/bench/reader_bus.py" "$program" "$work" "$repeats"
