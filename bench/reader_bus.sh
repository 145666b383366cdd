#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times what a screen reader meets over the real accessibility bus, on a private X display
# with a window manager, session bus and accessibility bus: the whole-text queries
# (reader_bus.py) or the Save As dialog in a folder of many files (reader_filedialog.py).
# Usage: bench/reader_bus.sh [text|file-dialog] [PROGRAM [REPEATS|FILES]]
#        (PROGRAM: build/app/tapestrel; 20 repeats, 5000 files)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
script=$root/bench/reader_bus.py
count=20
if [[ "${1:-}" == file-dialog ]]; then
    script=$root/bench/reader_filedialog.py
    count=5000
fi
[[ "${1:-}" == text || "${1:-}" == file-dialog ]] && shift
program=$(realpath "${1:-$root/build/app/tapestrel}")
count=${2:-$count}
work=$(mktemp -d /tmp/tapestrel-readerbus.XXXXXX)
auth=$work/xauthority
cookie=$(mcookie)
touch "$auth"
xauth -q -f "$auth" add :0 . "$cookie"
Xvfb -displayfd 1 -auth "$auth" -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill ${wm:-} "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
display=:$(head -n1 "$work/display")
xauth -q -f "$auth" add "$display" . "$cookie"
export XAUTHORITY=$auth DISPLAY=$display
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
dbus-run-session -- bash "$root/tests/a11ybus.sh" /usr/bin/python3 "$script" "$program" "$work" "$count"
