#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every benchmark, then prints its tables (medians of several
# fresh processes, each figure beside its limit): the reader's, the offscreen one of the
# editor's own code, and the real program in a real window on a private X display with a
# window manager, as a user sees it. Arguments go to the offscreen benchmark, e.g.
# --runs 3 or --sizes 1,10; TAPESTREL_WINDOW_BENCH="--runs 3 --only open" to the window one,
# TAPESTREL_WINDOW_BENCH=off leaves it out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --bench
QT_QPA_PLATFORM=offscreen build/bench/tapestrel_reader_bench
echo
build/bench/tapestrel_bench "$@"

window_args=${TAPESTREL_WINDOW_BENCH:-}
[[ $window_args != off ]] || exit 0
[[ -x build/bench/tapestrel_window_bench ]] || { echo "no window benchmark was built" >&2; exit 1; }
echo
# The display takes only clients that show its cookie, so nothing else types into it.
tmp=$(mktemp -d /tmp/tapestrel-window-bench.XXXXXX)
cleanup() {
    kill ${wm:-} ${xvfb:-} 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
cookie=$(mcookie)
touch "$tmp/xauthority"
xauth -q -f "$tmp/xauthority" add :0 . "$cookie"
Xvfb -displayfd 1 -auth "$tmp/xauthority" -screen 0 1280x1024x24 -nolisten tcp \
    >"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
[[ -s $tmp/display ]] || { cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$tmp/display")
xauth -q -f "$tmp/xauthority" add "$DISPLAY" . "$cookie"
export XAUTHORITY=$tmp/xauthority
openbox >"$tmp/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# shellcheck disable=SC2086 # the variable holds several arguments
build/bench/tapestrel_window_bench --program build/app/tapestrel $window_args
