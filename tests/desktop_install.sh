#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks the installed tree against the
# freedesktop conventions: the program in bin, the desktop entry in share/applications,
# the AppStream metainfo in share/metainfo and the icon in the hicolor theme, nothing else,
# and both validators content with what is there.
# Usage: desktop_install.sh BUILD_DIR
set -euo pipefail
build=$1
id=org.tapestrel.Tapestrel
png_sizes=(16 22 24 32 48 64 128 256)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (scripts/setup.sh --test installs it)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
# The program's own runtime folder, so the toolkit does not warn about a missing one.
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" ||
    { cat "$tmp/install.log" >&2; exit 1; }

# Exactly these files, and nothing else.
expected=(bin/tapestrel
          "share/applications/$id.desktop"
          "share/metainfo/$id.metainfo.xml"
          share/icons/hicolor/scalable/apps/tapestrel.svg)
for n in "${png_sizes[@]}"; do
    expected+=("share/icons/hicolor/${n}x${n}/apps/tapestrel.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
    fail "the installed tree differs from the expected one (< expected, > installed)"

[[ -x $prefix/bin/tapestrel ]] || fail "bin/tapestrel is not executable"

# Each PNG holds the size its folder names (width and height in the IHDR header).
for n in "${png_sizes[@]}"; do
    png=$prefix/share/icons/hicolor/${n}x${n}/apps/tapestrel.png
    [[ -f $png ]] || continue
    header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    [[ ${header:0:16} == 89504e470d0a1a0a ]] || { fail "$png is not a PNG"; continue; }
    width=$((16#${header:32:8}))
    height=$((16#${header:40:8}))
    [[ $width == "$n" && $height == "$n" ]] || fail "$png is ${width}x${height}, not ${n}x${n}"
done
svg=$prefix/share/icons/hicolor/scalable/apps/tapestrel.svg
[[ -f $svg ]] && ! grep -q '<svg' "$svg" && fail "$svg holds no <svg> element"

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
if [[ -f $desktop ]]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
    for line in 'Type=Application' 'Name=Tapestrel' 'Exec=tapestrel %f' 'Icon=tapestrel' \
                'MimeType=text/html;text/plain;' 'Terminal=false'; do
        grep -qxF "$line" "$desktop" || fail "$id.desktop lacks the line '$line'"
    done
    categories=$(sed -n 's/^Categories=//p' "$desktop")
    for c in Development WebDevelopment TextEditor; do
        [[ ";$categories" == *";$c;"* ]] || fail "$id.desktop is not in the category $c"
    done
fi
if [[ -f $metainfo ]]; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $id.metainfo.xml"
    grep -qF "<id>$id</id>" "$metainfo" || fail "the metainfo id is not $id"
    grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $id.desktop"
    grep -q '<screenshot' "$metainfo" && fail "the metainfo names screenshots"
fi
# The whole tree together: desktop entry, metainfo and icon agree with each other.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree rejects the tree"

# The installed program runs.
# --version needs no display, and names the licence.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tapestrel" --version) ||
    fail "the installed program failed on --version"
[[ ${version%%$'\n'*} == "tapestrel 2.0" && $version == *"License GPL-3.0-or-later"* ]] ||
    fail "the installed program says '$version' to --version"

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree is complete and valid"
