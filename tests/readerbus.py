# SPDX-License-Identifier: GPL-3.0-or-later
# What the bus test and the Orca test share: starting the editor for a reader, finding it
# and its windows on the accessibility bus, walking its objects, and keys through xdotool.
import os
import subprocess
import tempfile
import time

import pyatspi


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=False, capture_output=True)


def start_editor(program, workdir, document):
    """The editor on the document, its accessibility on. A state folder of its own for
    each start: the journal a killed run leaves behind would otherwise be offered back by
    the next start."""
    home = tempfile.mkdtemp(dir=workdir)
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb", XDG_STATE_HOME=os.path.join(home, "state"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    return subprocess.Popen([program, document], env=env)


def application(process, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == process.pid and app.childCount:
                return app
        time.sleep(0.2)
    raise SystemExit("the program never showed on the accessibility bus")


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def window_named(app, name, timeout=30, exact=False):
    """The showing window of the application whose name is the name (exact) or holds it."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and (window.name == name if exact else name in window.name) \
                    and showing(window):
                return window
        time.sleep(0.2)
    return None


def steady_focus(pid, hold=0.3, timeout=30):
    """Waits until the X input focus has stayed on one window of the process for the hold
    time. While a dialog closes, the window manager and the toolkit hand the focus back in
    steps; a key sent in between goes to no window of the editor and is lost."""
    deadline = time.time() + timeout
    window, since = None, time.time()
    while time.time() < deadline:
        focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                               text=True).stdout.strip()
        owner = subprocess.run(["xdotool", "getwindowpid", focus], capture_output=True,
                               text=True).stdout.strip() if focus else ""
        now = time.time()
        if owner != str(pid) or focus != window:
            window, since = (focus if owner == str(pid) else None), now
        elif now - since >= hold:
            return True
        time.sleep(0.05)
    return False
