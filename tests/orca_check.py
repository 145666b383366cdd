#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor heard through the Orca screen reader: Orca runs on the private accessibility
# bus with its speech written down (orca_speech.py), the editor is driven by keys, and the
# test asserts what Orca says after each key: Find Next's match, the wrap and a text not
# found, each press; Go to Line's range message; Replace All's count; the end of Check HTML
# (the count and the first finding); each row of the findings as one finding, promptly, the
# last of a fast run of arrow keys alone; the Save As dialog as it opens; the Help text line
# by line. It prints how long after each key Orca began to speak.
# Usage: orca_check.py PROGRAM WORKDIR (on a private session bus with the AT-SPI bus).
import json
import os
import re
import subprocess
import sys
import time

import pyatspi

import readerbus
from readerbus import application, start_editor, steady_focus, walk, xdotool

program, workdir = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
failures = []
# A loaded machine may take seconds to answer; each wait ends when what it waits for comes.
DEADLINE = 30


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


class Ears:
    """What Orca said, from the file its speech server writes: each thing said with its
    time, and each silencing (Orca stops what it is saying when a key comes)."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.said = []

    def read(self):
        if not os.path.exists(self.path):
            return self.said
        with open(self.path, encoding="utf-8") as f:
            f.seek(self.offset)
            while True:
                line = f.readline()
                if not line.endswith("\n"):
                    break
                self.offset = f.tell()
                self.said.append(json.loads(line))
        return self.said

    def mark(self):
        return len(self.read())

    def heard(self, mark):
        """What is heard of what was said since the mark: what follows the last silencing."""
        since = self.read()[mark:]
        stops = [i for i, s in enumerate(since) if s["kind"] == "stop"]
        tail = since[stops[-1] + 1:] if stops else since
        return [s for s in tail if s["kind"] != "stop"]

    def wait(self, mark, wanted, timeout=DEADLINE):
        """Waits until what is heard since the mark holds the wanted pattern; returns the
        texts heard and the time the first of those holding it was said (None if never)."""
        pattern = re.compile(wanted)
        deadline = time.time() + timeout
        while True:
            heard = self.heard(mark)
            for s in heard:
                if pattern.search(s["text"]):
                    return [h["text"] for h in heard], s["t"]
            if time.time() > deadline:
                return [h["text"] for h in heard], None
            time.sleep(0.05)


def typed(app, text):
    """Types the text and waits until the focused box holds it: each key goes to the reader
    and back before the program takes it, so a key sent next could otherwise overtake it."""
    if not steady_focus(editor.pid):
        fail("before typing %r: the focus never settled on a window of the editor" % text)
    xdotool("type", "--delay", "60", text)
    deadline = time.time() + DEADLINE
    while time.time() < deadline:
        for node in walk(app):
            state = node.getState()
            if node.getRoleName() == "text" and state.contains(pyatspi.STATE_FOCUSED):
                if node.queryText().getText(0, -1).endswith(text):
                    return
        time.sleep(0.1)
    fail("typing %r: the focused box never held it" % text)


def press(ears, key):
    """Sends the key (a key name, or ("type", text)) and returns the mark and time before it."""
    if editor is not None and not steady_focus(editor.pid):
        fail("before %s: the focus never settled on a window of the editor" % (key,))
    mark = ears.mark()
    pressed = time.time()
    if isinstance(key, tuple):
        xdotool("type", "--delay", "60", key[1])
    elif key.startswith("alt+"):
        # Each key goes to the reader and back before the program takes it; sent as one
        # chord, Alt can come back alone and open the menu bar before the letter arrives.
        xdotool("keydown", "alt")
        xdotool("key", key[4:])
        xdotool("keyup", "alt")
    else:
        xdotool("key", key)
    return mark, pressed


delays = []
editor = None


def expect(ears, title, key, wanted, exact=None):
    """Presses the key and waits until Orca says the wanted pattern; exact, if given, is the
    whole list of what must be heard then."""
    mark, pressed = press(ears, key)
    heard, when = ears.wait(mark, wanted)
    if when is None:
        fail("%s: after %s Orca said %r, expected %r" % (title, key, heard, wanted))
        return heard
    delays.append((title, (when - pressed) * 1000))
    print("| %s | %s | %s | %.0f |" % (title, key, " / ".join(heard), (when - pressed) * 1000),
          flush=True)
    if exact is not None and heard != exact:
        fail("%s: after %s Orca said %r, expected %r" % (title, key, heard, exact))
    return heard


def start_orca():
    speech = os.path.join(workdir, "speech.jsonl")
    env = dict(os.environ, TAPESTREL_ORCA_SPEECH=speech,
               # Orca's settings stay in the work folder: none of the user's are read or written.
               GSETTINGS_BACKEND="memory",
               XDG_DATA_HOME=os.path.join(workdir, "orca-data"),
               XDG_CONFIG_HOME=os.path.join(workdir, "orca-config"),
               XDG_CACHE_HOME=os.path.join(workdir, "orca-cache"))
    orca = subprocess.Popen(["/usr/bin/python3", os.path.join(here, "orca_speech.py"),
                             os.path.join(workdir, "orca-prefs"),
                             os.path.join(workdir, "orca-debug.log")],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ears = Ears(speech)
    heard, when = ears.wait(0, "^Screen reader on")
    if when is None:
        orca.kill()
        raise SystemExit("Orca did not start (it said %r)" % heard)
    return orca, ears


def start(document):
    return start_editor(program, workdir, document)


def window_named(app, name, timeout=DEADLINE):
    return readerbus.window_named(app, name, timeout, exact=True)


def q(text):
    return re.escape(text)


WRAPPED = "Passed the end; went on from the start. "


def check_find(ears, app):
    print("\n| window | key | Orca says | ms |\n|---|---|---|---|")
    expect(ears, "Find", "ctrl+f", "^Find what: text")
    typed(app, "dich")
    # One press, one match: from the start, the first line's, then the third's, then round.
    expect(ears, "Find", "Return", q("line 1: dich"))
    expect(ears, "Find", "Return", q("line 3: dich"))
    expect(ears, "Find", "Return", q(WRAPPED + "line 1: dich"))
    press(ears, "ctrl+a")
    typed(app, "zzz")
    expect(ears, "Find", "Return", q('Cannot find "zzz".'))
    expect(ears, "Find", "Return", q('Cannot find "zzz".'))
    expect(ears, "Find", "Escape", "^Document text")


def check_go_to_line(ears, app):
    expect(ears, "Go to Line", "ctrl+g", "^Line number: text")
    typed(app, "99")
    expect(ears, "Go to Line", "Return", q("Type a line number from 1 to 4."))
    expect(ears, "Go to Line", "Escape", "^Document text")


def check_replace_all(ears, app, document):
    expect(ears, "Replace", "ctrl+h", "^Replace dialog")
    expect(ears, "Replace", "alt+n", "^Find what: text")
    press(ears, "ctrl+a")
    typed(app, "dich")
    expect(ears, "Replace", "alt+p", "^Replace with: text")
    typed(app, "du")
    expect(ears, "Replace", "alt+l", q("Replaced 2 matches."))
    text = document.queryText().getText(0, -1)
    if text != "<P>gr\u00fc\u00df du\r\n<P>zwei\r\n<P>du drei\r\n":
        fail("Replace: the document reads %r" % text)
    expect(ears, "Replace", "Escape", "^Document text")


FINDING = r"line \d+, column \d+, (warning|error): [^.]+"


def check_findings(ears, app):
    """The end of the check, then the rows one by one, and the last of a fast run alone."""
    heard = expect(ears, "Check HTML", "F7", r"^(Check HTML dialog )?notification \d+ findings?\. "
                   + FINDING)
    window = window_named(app, "Check HTML")
    if window is None:
        fail("Check HTML: the window did not open")
        return
    lists = [n for n in walk(window) if n.name == "Findings"]
    if not lists:
        fail("Check HTML: no list named Findings")
        return
    findings = lists[0]
    if findings.getRoleName() == "list":
        rows = [findings.getChildAtIndex(i).name for i in range(findings.childCount)]
    else:
        table = findings.queryTable()
        rows = [table.getAccessibleAt(r, 0).name for r in range(table.nRows)]
    print("Check HTML rows: %r" % rows)
    if len(rows) < 3:
        fail("Check HTML: %d findings, expected at least three" % len(rows))
        return
    told = [t for t in heard if re.search(r"\d+ findings?\. ", t)]
    if told and not told[0].endswith(rows[0] + "."):
        fail("Check HTML: the end of the check told %r, the first row is %r" % (told[0], rows[0]))

    def one_row(heard, row):
        # One short item: the finding once, and nothing of the other rows.
        text = " ".join(heard)
        message = row.split(": ", 1)[1]
        return text.count(message) == 1 and not any(r in text for r in rows if r != row)

    # Home makes the first row current; it may be already, and then nothing is said.
    press(ears, "Home")
    first = findings.getChildAtIndex(0) if findings.getRoleName() == "list" \
        else findings.queryTable().getAccessibleAt(0, 0)
    deadline = time.time() + DEADLINE
    while time.time() < deadline and not first.getState().contains(pyatspi.STATE_FOCUSED):
        time.sleep(0.05)
    for key, row in (("Down", rows[1]), ("Down", rows[2]), ("Up", rows[1]), ("Up", rows[0])):
        heard = expect(ears, "Findings", key, "^" + q(row))
        if not one_row(heard, row):
            fail("Findings: after %s Orca said %r, expected the one finding %r" % (key, heard, row))
    # A fast run of arrow keys: the last thing heard is the row the keys end on, once. Before
    # it Orca may say the row passed over, when it takes the first change of focus before the
    # second key comes (it then goes on without silencing itself); nothing else.
    mark, pressed = ears.mark(), time.time()
    xdotool("key", "--delay", "50", "Down", "Down")
    heard, when = ears.wait(mark, "^" + q(rows[2]))
    print("| Findings | Down Down, fast | %s | %s |" % (
        " / ".join(heard), "%.0f" % ((when - pressed) * 1000) if when else "-"))
    if when is None or not heard or not one_row(heard[-1:], rows[2]) \
            or not all(one_row([h], rows[1]) for h in heard[:-1]):
        fail("Findings: after a fast Down, Down Orca said %r, expected %r last and only the "
             "row passed over before it" % (heard, rows[2]))
    expect(ears, "Check HTML", "Escape", "^Document text")


def check_save_as(ears):
    expect(ears, "Save As", "alt+f", "^New")
    expect(ears, "Save As", "a", "^Save As dialog")
    expect(ears, "Save As", "Escape", "^Document text")


def check_help(ears, app):
    expect(ears, "Help", "alt+a", "^Help")
    expect(ears, "Help", "h", "Tapestrel Help")
    window = window_named(app, "Tapestrel Help")
    documents = [n for n in walk(window) if n.getRoleName() == "document frame"] if window else []
    if not documents:
        fail("Help: no document in the window")
        return
    guide = documents[0].queryText().getText(0, -1)
    # The caret stands at the start of the heading; each Down reads the next line as it shows
    # (the paragraphs wrap), the first with the document it comes into.
    at = guide.index("\n") + 1
    # Orca may still be saying the line the caret came from as the key goes: what counts is
    # the first thing said that is not that line.
    before = guide[:at].strip()
    for _ in range(3):
        wanted = r"^(?!.*%s\W*$).*\w" % re.escape(before)
        heard = expect(ears, "Help", "Down", wanted)
        said = [h for h in heard if re.search(wanted, h)] or heard[-1:]
        line = said[0].replace("Tapestrel Help read only document frame ", "").strip()
        found = guide.find(line, at)
        if not line or found < 0 or guide[at:found].strip():
            fail("Help: Down read %r, expected the line after %r" % (heard, guide[:at][-40:]))
            return
        at = found + len(line)
        before = line
    expect(ears, "Help", "Escape", "^Document text")


def run():
    orca, ears = start_orca()
    document = os.path.join(workdir, "page.htm")
    with open(document, "wb") as f:
        f.write("<P>gr\u00fc\u00df dich\r\n<P>zwei\r\n<P>dich drei\r\n".encode("utf-8"))
    global editor
    # Marked before the start: Orca may tell the window as soon as it takes the focus, before
    # the editor is found on the bus.
    mark = ears.mark()
    process = editor = start(document)
    try:
        app = application(process)
        xdotool("search", "--sync", "--pid", str(process.pid), "--name", "HTML Tapestrel",
                "windowactivate", "--sync")
        heard, when = ears.wait(mark, "^Document text")
        if when is None:
            fail("the main window was told as %r" % heard)
        box = next(n for n in walk(app) if n.getRoleName() == "text" and n.name == "Document")
        check_find(ears, app)
        check_go_to_line(ears, app)
        check_replace_all(ears, app, box)
        check_findings(ears, app)
        check_save_as(ears)
        check_help(ears, app)
        empty = [s["text"] for s in ears.read() if s["text"].strip(". ").endswith("notification")]
        if empty:
            fail("Orca told empty status lines: %r" % empty)
        if process.poll() is not None:
            fail("the program ended")
    finally:
        process.kill()
        process.wait()
        orca.kill()
        orca.wait()
    print("\n%d failures" % len(failures))
    if failures:
        print("Orca said, in all:")
        for s in ears.read():
            print("  %.3f %s %r" % (s["t"], s["kind"], s["text"]))
    return 1 if failures else 0


sys.exit(run())
