#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The Save As dialog as a screen reader meets it, in a folder of many files: the times from
# the click on the Save As button to the dialog's window:activate event and to the focus
# event of its first control, with no reader work in between, then the objects a reader
# walking the whole dialog visits and the time that walk takes over the bus.
# Usage: reader_filedialog.py PROGRAM WORKDIR [FILES] (on a session bus with the AT-SPI
# bus and a window manager; bench/reader_bus.sh file-dialog makes them).
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program, workdir = sys.argv[1], sys.argv[2]
files = int(sys.argv[3]) if len(sys.argv) > 3 else 5000


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=False, capture_output=True)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def application(process):
    deadline = time.time() + 60
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == process.pid and app.childCount:
                return app
        time.sleep(0.2)
    raise SystemExit("the program never showed on the accessibility bus")


def run():
    # The dialog opens in the working folder and shows the text files there (Save As
    # offers "Text Files (*.txt)" first).
    folder = os.path.join(workdir, "many")
    os.makedirs(folder, exist_ok=True)
    for i in range(files):
        open(os.path.join(folder, "page%05d.txt" % i), "w").close()
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([program], env=env, cwd=folder)
    try:
        app = application(process)
        time.sleep(1)
        xdotool("search", "--sync", "--pid", str(process.pid), "--name", "HTML Tapestrel",
                "windowactivate", "--sync")
        button = next(n for n in walk(app)
                      if n.getRoleName() == "push button" and n.name == "Save As")
        x, y, w, h = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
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

        def click():
            clicked[0] = time.perf_counter()
            xdotool("click", "1")
            return False

        GLib.timeout_add(500, click)
        GLib.timeout_add(6000, lambda: loop.quit() and False)
        loop.run()
        pyatspi.Registry.deregisterEventListener(listener, *types)
        print("| Save As in a folder of %d files | ms after the click |\n|---|---|" % files)
        for what, when in events[:2]:
            print("| %s | %.0f |" % (what, (when - clicked[0]) * 1000))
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


run()
