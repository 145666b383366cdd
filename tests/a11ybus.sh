#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on the session bus it is started in, with the accessibility bus launched
# and answering before the command starts; the launcher goes when the command ends, whose
# exit status this script ends with.
# Usage: dbus-run-session -- bash tests/a11ybus.sh COMMAND [ARGUMENT...]
set -u
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done
"$@"
