#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The Save As dialog as a screen reader meets it, in a folder of many files: the times from
# Space on the Save As button to the dialog's window:activate event and to the focus event
# of its first control, then the objects a reader walking the whole dialog visits and the
# time that walk takes over the bus. With TAPESTREL_ORCA=1 Orca runs beside it (speech
# goes nowhere, its debug log is read) and the time to its first words about the dialog is
# added, with the events it worked through before them.
# Usage: reader_filedialog.py PROGRAM WORKDIR [FILES] (on a session bus with the AT-SPI
# bus and a window manager; bench/reader_bus.sh file-dialog makes them).
import collections
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# The helpers the reader tests use, from tests/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from readerbus import application, walk, xdotool  # noqa: E402

program, workdir = sys.argv[1], sys.argv[2]
files = int(sys.argv[3]) if len(sys.argv) > 3 else 5000


def orca_heard(log, pressed):
    """Orca's first words about the dialog, and the events it took from the program's
    queue before them, from its debug log (lines stamped with the time of day)."""
    day = time.localtime(pressed)
    midnight = time.mktime(day[:3] + (0, 0, 0) + day[6:])
    worked = collections.Counter()
    with open(log, errors="replace") as f:
        for line in f:
            stamp = re.match(r"(\d\d):(\d\d):(\d\d\.\d+) - (.*)", line)
            if not stamp:
                continue
            when = midnight + int(stamp[1]) * 3600 + int(stamp[2]) * 60 + float(stamp[3])
            if when < pressed:
                continue
            dequeued = re.match(r"EVENT MANAGER: Dequeued (\S+) \[([^|]*)\|", stamp[4])
            if dequeued:
                worked["%s of a %s" % (dequeued[1], dequeued[2].strip())] += 1
            if "SPEECH OUTPUT" in stamp[4] and "Save As dialog" in stamp[4]:
                print("| Orca says %s | %.0f |" % (stamp[4].split(": ", 1)[1].split("{")[0],
                                                   (when - pressed) * 1000))
                for what, count in worked.most_common(4):
                    print("| (before that Orca handled %d %s) | |" % (count, what))
                return
    print("| Orca said nothing about the dialog | |")


def run():
    # The dialog opens in the working folder and shows the text files there (Save As
    # offers "Text Files (*.txt)" first).
    folder = os.path.join(workdir, "many")
    os.makedirs(folder, exist_ok=True)
    for i in range(files):
        open(os.path.join(folder, "page%05d.txt" % i), "w").close()
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb")
    orca = None
    orca_log = os.path.join(workdir, "orca.log")
    if os.environ.get("TAPESTREL_ORCA") == "1":
        orca = subprocess.Popen(["orca", "--replace", "-u", os.path.join(workdir, "orca"),
                                 "--debug-file", orca_log],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(4)
    process = subprocess.Popen([program], env=env, cwd=folder)
    try:
        app = application(process)
        time.sleep(1)
        xdotool("search", "--sync", "--pid", str(process.pid), "--name", "HTML Tapestrel",
                "windowactivate", "--sync")
        button = next(n for n in walk(app)
                      if n.getRoleName() == "push button" and n.name == "Save As")
        # By the keyboard, as a reader goes: the focus on the button, then Space.
        button.queryComponent().grabFocus()
        time.sleep(1.5)
        events = []
        clicked = [0.0]

        def listener(event):
            if event.type.startswith("window:activate") and event.source.name == "Save As":
                events.append(("activated", time.perf_counter()))
            elif event.detail1 == 1 and events:
                events.append(("focus on %s %r" % (event.source.getRoleName(),
                                                   event.source.name), time.perf_counter()))

        types = ["window:activate", "object:state-changed:focused"]
        pyatspi.Registry.registerEventListener(listener, *types)
        loop = GLib.MainLoop()

        def press():
            clicked[0] = time.perf_counter()
            pressed_at.append(time.time())
            xdotool("key", "space")
            return False

        pressed_at = []
        GLib.timeout_add(500, press)
        GLib.timeout_add(12000 if orca else 6000, lambda: loop.quit() and False)
        loop.run()
        pyatspi.Registry.deregisterEventListener(listener, *types)
        print("| Save As in a folder of %d files | ms after Space |\n|---|---|" % files)
        for what, when in events[:2]:
            print("| %s | %.0f |" % (what, (when - clicked[0]) * 1000))
        if orca:
            orca_heard(orca_log, pressed_at[0])
        dialog = next((app.getChildAtIndex(i) for i in range(app.childCount)
                       if app.getChildAtIndex(i).name == "Save As"), None)
        if dialog is None:
            raise SystemExit("the dialog did not open")
        start = time.perf_counter()
        visited = sum(1 for _ in walk(dialog))
        print("| a reader's walk of the whole dialog: %d objects | %.0f |"
              % (visited, (time.perf_counter() - start) * 1000))
    finally:
        process.kill()
        process.wait()
        if orca:
            orca.kill()
            orca.wait()


run()
