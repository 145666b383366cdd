#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes resources/screenshots/main.png, the screenshot the AppStream metainfo shows: the
# main window of the built program with a small page open, on a private Xvfb display with
# openbox, as the window lays itself out on a 1024x768 screen. Needs the test packages
# (scripts/setup.sh --test: xvfb, openbox, xdotool, imagemagick).
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
output=${2:-resources/screenshots/main.png}
program=$build/app/tapestrel
[[ -x $program ]] || { echo "no program at $program: build first" >&2; exit 1; }
for tool in Xvfb xauth mcookie openbox xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh --test)" >&2; exit 1; }
done

tmp=$(mktemp -d)
chmod 700 "$tmp"
cleanup() {
    kill ${editor:-} ${wm:-} ${xvfb:-} 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
# The display takes only clients that show its cookie.
cookie=$(mcookie)
touch "$tmp/xauthority"
xauth -q -f "$tmp/xauthority" add :0 . "$cookie"
Xvfb -displayfd 1 -auth "$tmp/xauthority" -screen 0 1024x768x24 -nolisten tcp \
    >"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
[[ -s $tmp/display ]] || { cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$tmp/display")
xauth -q -f "$tmp/xauthority" add "$DISPLAY" . "$cookie"
export XAUTHORITY=$tmp/xauthority
openbox >"$tmp/openbox.log" 2>&1 &
wm=$!

# A small page, with the CR LF line ends the editor writes.
printf '%s\r\n' '<HTML>' '<HEAD>' '<TITLE>Our garden</TITLE>' '</HEAD>' '<BODY>' \
    '<H1>Our garden</H1>' '<P>The roses came out in <B>June</B> this year; the beans' \
    'are <I>nearly</I> ready.' '<UL>' '<LI> Roses' '<LI> Runner beans' '<LI> Sweet peas' \
    '</UL>' '<P>More pictures on the <A HREF="photos.htm">photo page</A>.' '<HR>' \
    '<ADDRESS>Ann Gardener</ADDRESS>' '</BODY>' '</HTML>' >"$tmp/garden.htm"

mkdir -m 700 "$tmp/runtime"
XDG_RUNTIME_DIR=$tmp/runtime XDG_STATE_HOME=$tmp/state QT_QPA_PLATFORM=xcb \
    "$program" "$tmp/garden.htm" >"$tmp/editor.log" 2>&1 &
editor=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "HTML Tapestrel 2.0 - .*garden.htm" | head -n1) ||
    { cat "$tmp/editor.log" >&2; echo "the window did not come up" >&2; exit 1; }
# Let the window paint the page before the picture is taken.
sleep 2
mkdir -p "$(dirname "$output")"
import -window "$window" "png:$tmp/shot.png"
mv "$tmp/shot.png" "$output"
identify -format '%f %wx%h\n' "$output"
