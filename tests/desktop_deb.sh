#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with CPack and checks it with lintian, installs it with apt-get
# and --no-install-recommends, checks that the installed program, its manual page and its
# desktop files are in place, starts the program under Xvfb and checks that every file it
# loads comes from the package's dependencies, and removes the package again. Needs root;
# otherwise it is skipped (exit 77).
# Usage: desktop_deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
skip() {
    echo "SKIP: $*"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
for tool in apt-get apt-cache dpkg-deb dpkg-shlibdeps cpack lintian man appstreamcli Xvfb xdotool; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (scripts/setup.sh --test installs it)" >&2; exit 1; }
done
if dpkg-query -W -f='${Status}' tapestrel 2>/dev/null | grep -q "install ok installed"; then
    skip "a tapestrel package is installed already; it is left alone"
fi

tmp=$(mktemp -d)
# apt fetches a local package as the user _apt, who must be able to read it.
chmod 755 "$tmp"
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
installed=""
xvfb=""
program=""
cleanup() {
    [[ -n $program ]] && kill "$program" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    if [[ -n $installed ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 \
            tapestrel >/dev/null || echo "could not remove the package again" >&2
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

(cd "$build" && cpack -G DEB -B "$tmp/package") >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; exit 1; }
debs=("$tmp"/package/tapestrel_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: no single tapestrel_*.deb" >&2; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

fields=$(dpkg-deb --field "$deb")
echo "$fields"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
grep -qx 'Section: editors' <<<"$fields" || fail "the package is not in the section editors"
grep -qx 'Version: 2.0-1' <<<"$fields" || fail "the package version is not 2.0-1"
grep -qx 'Maintainer: Tapestrel developers <developers@tapestrel.org>' <<<"$fields" ||
    fail "the maintainer is not the project: $(grep '^Maintainer:' <<<"$fields")"
# The libraries come from dpkg-shlibdeps, with versions; what the program loads at run time
# (window system and SVG plug-ins, the pointer shapes) is named as well.
depends=$(sed -n 's/^Depends: //p' <<<"$fields")
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 \
           qt6-qpa-plugins libxcursor1; do
    [[ ", $depends," == *", $lib"[\ ,-]* ]] || fail "the package does not depend on $lib"
done
[[ $depends == *"libqt6core6 (>="* ]] || fail "the dependencies carry no versions: $depends"

# lintian: no error, and no warning beyond the one explained here. The package was never
# in the Debian archive, so its first changelog entry closes no "intent to package" bug
# (initial-upload-closes-no-bugs).
lintian --info --pedantic "$deb" >"$tmp/lintian.log" 2>&1 || true
echo "lintian says:"
grep -v '^N:' "$tmp/lintian.log" | grep -v 'running with root privileges' || true
grep -q '^E: ' "$tmp/lintian.log" && fail "lintian finds errors in the package"
unexplained=$(grep '^W: ' "$tmp/lintian.log" | grep -v ' initial-upload-closes-no-bugs ' || true)
[[ -z $unexplained ]] || fail "lintian warns: $unexplained"

cp "$deb" "$tmp/"
(cd "$tmp" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=120 "./$(basename "$deb")") >"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log" >&2; exit 1; }
installed=1

for f in /usr/bin/tapestrel /usr/lib/tapestrel/tapestrel-check /usr/share/applications/org.tapestrel.Tapestrel.desktop \
         /usr/share/metainfo/org.tapestrel.Tapestrel.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/tapestrel.svg \
         /usr/share/icons/hicolor/48x48/apps/tapestrel.png /usr/share/man/man1/tapestrel.1.gz \
         /usr/share/doc/tapestrel/copyright /usr/share/doc/tapestrel/changelog.Debian.gz; do
    [[ -f $f ]] || fail "the package did not install $f"
done
[[ $(command -v tapestrel) == /usr/bin/tapestrel ]] || fail "tapestrel is not found on PATH"

# --version needs no display, and names the licence.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/tapestrel --version) ||
    fail "the installed program failed on --version"
[[ ${version%%$'\n'*} == "tapestrel 2.0" && $version == *"License GPL-3.0-or-later"* ]] ||
    fail "the installed program says '$version' to --version"
# The helper Check HTML runs tidy in works with the libraries the package depends on.
report=$(printf '<!DOCTYPE html><html><head><title>t</title></head><body><p>x<b>y</p></body></html>' |
    /usr/lib/tapestrel/tapestrel-check utf8) || fail "the installed check helper failed"
[[ $report == *"Warning: missing </b> before </p>"* ]] ||
    fail "the installed check helper reports '$report'"
# man finds the page of the installed program.
[[ $(man -w tapestrel 2>/dev/null) == /usr/share/man/man1/tapestrel.1.gz ]] ||
    fail "man does not find the manual page of tapestrel"
MANWIDTH=80 man tapestrel 2>/dev/null | grep -q 'tapestrel - editor for writing HTML pages by hand' ||
    fail "man tapestrel does not show the manual page"
appstreamcli validate --pedantic --no-net /usr/share/metainfo/org.tapestrel.Tapestrel.metainfo.xml ||
    fail "appstreamcli rejects the installed metainfo"

# Started on an X display with nothing but the dependencies, the window comes up; every
# file the program then has mapped belongs to a package the dependencies bring, or to an
# essential one.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
display=:$(head -n1 "$tmp/display")
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" XDG_STATE_HOME="$tmp/state" \
    /usr/bin/tapestrel >"$tmp/run.log" 2>&1 &
program=$!
if DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --name '^HTML Tapestrel 2.0 - Untitled$' \
        >/dev/null; then
    apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances tapestrel 2>/dev/null | grep -v '^ ' |
        sort -u >"$tmp/closure"
    awk '$6 ~ "^/usr/" {print $6}' "/proc/$program/maps" | sort -u >"$tmp/maps"
    echo "the running program maps $(wc -l <"$tmp/maps") files under /usr"
    while read -r path; do
        # With merged /usr, dpkg may know a library by its /lib name.
        owner=""
        for name in "$path" "${path#/usr}"; do
            owner=$(dpkg-query -S "$name" 2>/dev/null | head -n1 | cut -d: -f1) || true
            [[ -n $owner ]] && break
        done
        [[ -n $owner ]] || { echo "no package owns $path (left alone)"; continue; }
        grep -qx "$owner" "$tmp/closure" && continue
        [[ $(dpkg-query -W -f='${Essential}' "$owner" 2>/dev/null) == yes ]] && continue
        fail "the program loads $path from $owner, which no dependency brings"
    done <"$tmp/maps"
    kill "$program"
    wait "$program" 2>/dev/null || true
else
    cat "$tmp/run.log" >&2
    fail "the installed program showed no window on $display"
fi
program=""

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the package installs, runs and is removed again"
