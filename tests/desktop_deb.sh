#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with CPack, installs it with apt-get as a user would, checks
# that the installed program and its desktop files are in place and that the program
# starts, and removes the package again. Needs root; otherwise it is skipped (exit 77).
# Usage: desktop_deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
skip() {
    echo "SKIP: $*"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
for tool in apt-get dpkg-deb dpkg-shlibdeps cpack; do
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
cleanup() {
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
grep -q '^Maintainer: .*<.*@.*>' <<<"$fields" || fail "the package names no maintainer"
# The libraries come from dpkg-shlibdeps, with versions.
depends=$(sed -n 's/^Depends: //p' <<<"$fields")
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqscintilla2-qt6 libqt6svg6; do
    [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib"
done
[[ $depends == *"libqt6core6 (>="* ]] || fail "the dependencies carry no versions: $depends"

cp "$deb" "$tmp/"
(cd "$tmp" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    -o DPkg::Lock::Timeout=120 "./$(basename "$deb")") >"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log" >&2; exit 1; }
installed=1

for f in /usr/bin/tapestrel /usr/share/applications/org.tapestrel.Tapestrel.desktop \
         /usr/share/metainfo/org.tapestrel.Tapestrel.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/tapestrel.svg \
         /usr/share/icons/hicolor/48x48/apps/tapestrel.png; do
    [[ -f $f ]] || fail "the package did not install $f"
done
[[ $(command -v tapestrel) == /usr/bin/tapestrel ]] || fail "tapestrel is not found on PATH"

# --version needs no display, and names the licence.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/tapestrel --version) ||
    fail "the installed program failed on --version"
[[ ${version%%$'\n'*} == "tapestrel 2.0" && $version == *"License GPL-3.0-or-later"* ]] ||
    fail "the installed program says '$version' to --version"
# Started without options it opens its window and waits for the user.
set +e
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/tapestrel >"$tmp/run.log" 2>&1
status=$?
set -e
[[ $status -eq 124 ]] || { cat "$tmp/run.log" >&2; fail "the installed program ended with $status instead of running"; }

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the package installs, runs and is removed again"
