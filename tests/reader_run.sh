#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a reader's check (atspi_check.py, the bus as a screen reader sees it, or
# orca_check.py, the Orca screen reader beside the editor, heard through its written speech)
# on a private session bus with its own accessibility bus, on the X display scripts/test.sh
# provides. Usage: reader_run.sh CHECK PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$1
program=$2

# Without a display, the bus tools or (for its check) Orca the test cannot run; in CI the
# set-up installs them, so there their absence fails the test instead of skipping it.
unavailable() {
    echo "$1" >&2
    [[ -n "${CI:-}" ]] && exit 1
    exit 77
}
[[ -n "${TAPESTREL_TEST_DISPLAY:-}" ]] || unavailable "no test display (run scripts/test.sh)"
command -v dbus-run-session >/dev/null || unavailable "dbus-run-session missing (package dbus)"
[[ -x /usr/libexec/at-spi-bus-launcher ]] || unavailable "at-spi-bus-launcher missing (at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || unavailable "pyatspi missing (python3-pyatspi)"
if [[ $check == orca_check.py ]]; then
    # Found, not imported: importing Orca connects to the accessibility bus at once, and
    # there is none before the private one below starts.
    /usr/bin/python3 -c 'import importlib.util, sys; sys.exit(importlib.util.find_spec("orca.orca") is None)' \
        2>/dev/null || unavailable "Orca missing (package orca)"
fi

work=$(mktemp -d /tmp/tapestrel-reader.XXXXXX)
trap '[[ -n "${TAPESTREL_KEEP_WORK:-}" ]] && echo "kept $work" >&2 || rm -rf "$work"' EXIT
export DISPLAY=$TAPESTREL_TEST_DISPLAY
dbus-run-session -- bash "$here/a11ybus.sh" /usr/bin/python3 "$here/$check" "$program" "$work"
