#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader's whole-text and long-range queries as the reader sees them: from another
# process, over the accessibility bus, on a 2 KB and a 10 MB page. Beside each, the same
# number of characters returned by a plain D-Bus service on the same kind of bus, which is
# what the bus itself costs (the editor cannot answer faster than that).
# Usage: reader_bus.py PROGRAM WORKDIR [REPEATS] (on a session bus with the AT-SPI bus;
# bench/reader_bus.sh makes both and a display).
import os
import statistics
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

# The helpers the reader tests use, from tests/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from readerbus import application  # noqa: E402

program, workdir = sys.argv[1], sys.argv[2]
repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 20
LINE = "<P>Zeile mit \u00e4 und \u20ac, ganz gew\u00f6hnlich.\r\n"


def page(size):
    lines = size // len(LINE.encode("utf-8")) + 1
    return LINE * lines


def document_of(app, count):
    deadline = time.time() + 120
    while time.time() < deadline:
        stack = [app]
        while stack:
            node = stack.pop()
            if node.getRoleName() == "text" and node.name == "Document":
                if node.queryText().characterCount >= count:
                    return node
            stack.extend(c for c in (node.getChildAtIndex(i) for i in range(node.childCount))
                         if c is not None)
        time.sleep(0.5)
    raise SystemExit("the document never showed its text")


def median_ms(call):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


SERVICE = """
import sys
from gi.repository import Gio, GLib
text = sys.argv[1] * int(sys.argv[2])
xml = ('<node><interface name="org.example.Text"><method name="GetText">'
       '<arg type="s" direction="out"/></method></interface></node>')
info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
def call(connection, sender, path, interface, method, params, invocation):
    invocation.return_value(GLib.Variant("(s)", (text,)))
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/example/Text", info, call, None, None)
Gio.bus_own_name_on_connection(bus, "org.example.Text", 0, None, None)
print("ready", flush=True)
GLib.MainLoop().run()
"""


def plain_bus_ms(text_lines):
    """A plain service's string of the same length over a session bus, as a floor."""
    service = subprocess.Popen([sys.executable, "-c", SERVICE, LINE, str(text_lines)],
                               stdout=subprocess.PIPE, text=True)
    try:
        service.stdout.readline()
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def call():
            bus.call_sync("org.example.Text", "/org/example/Text", "org.example.Text",
                          "GetText", None, GLib.VariantType("(s)"), 0, -1, None)

        return median_ms(call)
    finally:
        service.kill()
        service.wait()


def run():
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb")
    print("| query, median of %d, ms | 2 KB | 10 MB |\n|---|---|---|" % repeats)
    rows = {}
    for size in (2 * 1024, 10 * 1024 * 1024):
        text = page(size)
        path = os.path.join(workdir, "page%d.htm" % size)
        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))
        process = subprocess.Popen([program, path], env=env)
        try:
            document = document_of(application(process, timeout=120), len(text))
            query = document.queryText()
            count = query.characterCount
            if query.getText(0, -1) != text:
                raise SystemExit("the whole text read over the bus is not the page")
            rows.setdefault("character count (one round trip)", []).append(
                median_ms(lambda: query.characterCount))
            rows.setdefault("whole text, getText(0, -1)", []).append(
                median_ms(lambda: query.getText(0, -1)))
            rows.setdefault("the first half, getText(0, n/2)", []).append(
                median_ms(lambda: query.getText(0, count // 2)))
        finally:
            process.kill()
            process.wait()
        rows.setdefault("a plain D-Bus service's string as long", []).append(
            plain_bus_ms(len(text) // len(LINE)))
    for name, figures in rows.items():
        print("| %s | %s |" % (name, " | ".join("%.1f" % f for f in figures)))


run()
