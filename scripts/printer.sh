#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A PDF printer for the printing test: "start" makes sure the CUPS scheduler runs, adds the
# cups-pdf queue Tapestrel_PDF and makes it the default printer; "stop" removes the queue,
# puts the earlier default back and ends the scheduler if "start" started it.
# Needs root (cups-pdf and lpadmin do). Printed jobs land in $out as job_<id>-<title>.pdf.
set -euo pipefail

queue=Tapestrel_PDF
instance=tapestrel
out=/var/spool/cups-pdf/tapestrel
conf=/etc/cups/cups-pdf-$instance.conf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
state=/run/tapestrel-printer

die() {
    echo "printer.sh: $*" >&2
    exit 1
}

scheduler_running() { lpstat -r 2>/dev/null | grep -q "is running"; }

start() {
    [[ $(id -u) -eq 0 ]] || die "needs root"
    for tool in cupsd lpadmin lpstat; do
        command -v "$tool" >/dev/null || die "$tool not installed (scripts/setup.sh --test installs it)"
    done
    [[ -x /usr/lib/cups/backend/cups-pdf && -f $ppd ]] ||
        die "cups-pdf not installed (printer-driver-cups-pdf)"
    mkdir -p "$state" "$out"

    if ! scheduler_running; then
        setsid cupsd -f >"$state/cupsd.log" 2>&1 &
        echo $! >"$state/cupsd.pid"
        for _ in $(seq 100); do
            scheduler_running && break
            sleep 0.1
        done
        scheduler_running || die "cupsd did not start (see $state/cupsd.log)"
    fi

    # The earlier default, to give back on stop.
    if [[ ! -f $state/default ]]; then
        lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p' >"$state/default" || true
    fi

    # This queue's own cups-pdf settings: a fixed output folder and the job id in each
    # file name, so a test can find the file of the job it printed.
    sed -e '/^[[:space:]]*Out[[:space:]]/d' -e '/^[[:space:]]*Label[[:space:]]/d' \
        /etc/cups/cups-pdf.conf >"$conf"
    printf 'Out %s\nLabel 1\n' "$out" >>"$conf"

    lpadmin -p "$queue" -E -v "cups-pdf:/$instance" -P "$ppd" 2>/dev/null ||
        die "could not add the queue $queue"
    lpadmin -d "$queue"
    cupsenable "$queue" 2>/dev/null || true
    cupsaccept "$queue" 2>/dev/null || true
    [[ $(lpstat -d) == *"$queue"* ]] || die "$queue did not become the default printer"
    echo "printer.sh: $queue is the default printer; output in $out"
}

stop() {
    [[ $(id -u) -eq 0 ]] || die "needs root"
    if scheduler_running; then
        lpadmin -x "$queue" 2>/dev/null || true
        if [[ -s $state/default ]]; then
            lpadmin -d "$(cat "$state/default")" 2>/dev/null || true
        fi
    fi
    rm -f "$conf" "$state/default"
    if [[ -f $state/cupsd.pid ]]; then
        pid=$(cat "$state/cupsd.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        rm -f "$state/cupsd.pid"
    fi
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*) die "usage: printer.sh start|stop" ;;
esac
