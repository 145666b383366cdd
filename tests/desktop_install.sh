#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks the installed tree against the
# freedesktop conventions: the program in bin, its manual page in share/man, the desktop
# entry in share/applications, the AppStream metainfo in share/metainfo, the icon in the
# hicolor theme and the licence in share/doc, nothing else; that the validators and man are
# content with what is there, and that the documents agree with the program.
# Usage: desktop_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
# The documents are UTF-8 and so is what is read out of them: col and grep take them as such
# whatever locale the caller has.
export LC_ALL=C.UTF-8
build=$1
source=$2
id=org.tapestrel.Tapestrel
png_sizes=(16 22 24 32 48 64 128 256)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
for tool in desktop-file-validate appstreamcli man file; do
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
          lib/tapestrel/tapestrel-check
          share/man/man1/tapestrel.1.gz
          share/doc/tapestrel/copyright
          share/doc/tapestrel/changelog.Debian.gz
          "share/applications/$id.desktop"
          "share/metainfo/$id.metainfo.xml"
          share/icons/hicolor/scalable/apps/tapestrel.svg)
for n in "${png_sizes[@]}"; do
    expected+=("share/icons/hicolor/${n}x${n}/apps/tapestrel.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
    fail "the installed tree differs from the expected one (< expected, > installed)"

[[ -x $prefix/bin/tapestrel ]] || fail "bin/tapestrel is not executable"
# Check HTML runs tidy in the helper, found as lib/tapestrel/tapestrel-check beside bin.
helper=$prefix/lib/tapestrel/tapestrel-check
if [[ -x $helper ]]; then
    report=$(printf '<!DOCTYPE html><html><head><title>t</title></head><body><p>x<b>y</p></body></html>' |
        "$helper" utf8) || fail "the installed check helper failed"
    [[ $report == *"line 1 column 61 - Warning: missing </b> before </p>"* ]] ||
        fail "the installed check helper reports '$report'"
else
    fail "lib/tapestrel/tapestrel-check is not executable"
fi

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
                'MimeType=text/html;application/xhtml+xml;' 'Categories=Utility;TextEditor;' \
                'Terminal=false'; do
        grep -qxF "$line" "$desktop" || fail "$id.desktop lacks the line '$line'"
    done
fi
if [[ -f $metainfo ]]; then
    # --no-net: the screenshot's address is checked for its form, not fetched.
    appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli rejects $id.metainfo.xml"
    for line in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
                '<metadata_license>CC0-1.0</metadata_license>' \
                '<project_license>GPL-3.0-or-later</project_license>' \
                '<developer_name>The Tapestrel developers</developer_name>' \
                '<mediatype>text/html</mediatype>' '<mediatype>application/xhtml+xml</mediatype>'; do
        grep -qF "$line" "$metainfo" || fail "the metainfo lacks $line"
    done
    grep -q 'text/plain' "$metainfo" && fail "the metainfo claims plain text files"
    # The screenshot is the one kept in the repository, at the size the metainfo gives.
    shot=$source/resources/screenshots/main.png
    image=$(grep -o '<image type="source" width="[0-9]*" height="[0-9]*">https://[^<]*/main.png</image>' \
        "$metainfo") || fail "the metainfo shows no https screenshot named main.png"
    if [[ -f $shot ]]; then
        size=$(file -b "$shot" | grep -o '[0-9]* x [0-9]*' | tr -d ' ')
        [[ $image == *"width=\"${size%x*}\" height=\"${size#*x}\""* ]] ||
            fail "the screenshot is $size, not the size the metainfo gives: $image"
    else
        fail "$shot is missing (scripts/screenshot.sh makes it)"
    fi
fi
# The whole tree together: desktop entry, metainfo and icon agree with each other.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree rejects the tree"

# The installed program runs.
# --version needs no display, and names the licence.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tapestrel" --version) ||
    fail "the installed program failed on --version"
[[ ${version%%$'\n'*} == "tapestrel 2.0" && $version == *"License GPL-3.0-or-later"* ]] ||
    fail "the installed program says '$version' to --version"

# The manual page renders without a warning, names every option --help lists, and quotes
# the notice a save appends as the program writes it.
page=$prefix/share/man/man1/tapestrel.1.gz
if [[ -f $page ]]; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || fail "man -l fails on $page"
    [[ -z $warnings ]] || fail "man -l warns about the manual page: $warnings"
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tapestrel" --help)
    for option in $(grep -o -- '--[a-z-]*' <<<"$help" | sort -u); do
        grep -qF -- "$option" <<<"$rendered" || fail "the manual page does not describe $option"
    done
    notice=$(grep -o 'the notice line “[^”]*”' <<<"$rendered" | sed 's/.*“\(.*\)”/\1/')
    [[ -n $notice ]] || fail "the manual page quotes no notice line"
    [[ -n $notice ]] && ! grep -qaF "$notice" "$prefix/bin/tapestrel" &&
        fail "the program does not write the notice the manual page quotes: '$notice'"
    for section in SYNOPSIS OPTIONS 'EXIT STATUS' 'RECOVERY FILES'; do
        grep -qx "$section" <<<"$rendered" || fail "the manual page has no $section section"
    done
fi

# The copyright file in the Debian machine-readable format, for the licence the program has.
copyright=$prefix/share/doc/tapestrel/copyright
if [[ -f $copyright ]]; then
    head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in the machine-readable format"
    grep -qx 'License: GPL-3.0-or-later' "$copyright" || fail "the copyright file names no GPL-3.0-or-later"
    grep -qF '/usr/share/common-licenses/GPL-3' "$copyright" ||
        fail "the copyright file does not point at /usr/share/common-licenses/GPL-3"
fi
changelog=$prefix/share/doc/tapestrel/changelog.Debian.gz
[[ -f $changelog ]] && ! zcat "$changelog" | head -n1 | grep -q '^tapestrel (2\.0-1) ' &&
    fail "the changelog does not begin with tapestrel (2.0-1)"

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree is complete and valid"
