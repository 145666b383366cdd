#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor as a screen reader sees it over the accessibility bus: each window's tree
# against a table of (role, name), each text box's labelled-by relation, the option groups
# read in their frames, the menu items that open a submenu, the Save As dialog told only once
# it is active, the help text as a
# read-only document whose caret the arrow keys move, the help texts read as descriptions,
# the anchor mode's focus after an arrow key, the whole text of a one-line box, every text
# query at offsets in and out of range on a document with CR LF, NUL and multi-byte
# characters, the word at a line end, the outcomes of Find and of Check HTML told as each
# comes, the rows of the findings read as one item each, and the offsets of the events a
# key at the end of a 10 MB document sends.
# Usage: atspi_check.py PROGRAM WORKDIR (on a private session bus with the AT-SPI bus).
import os
import random
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from readerbus import application, showing, start_editor, walk, window_named, xdotool

program, workdir = sys.argv[1], sys.argv[2]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def start(document):
    return start_editor(program, workdir, document)


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")


def find(window, role, name):
    for node in walk(window):
        if node.getRoleName() == role and node.name == name and showing(node):
            return node
    return None


def labelled_by(node):
    return [r.getTarget(0) for r in node.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]


def check_tree(title, window, table):
    """Every (role, name) of the table shows in the window; each text box is labelled by a
    label that shows its name, unless the table says it has none (None); no text box is
    unnamed or shares its name; no decoration shows; at most one object is focused."""
    print("\n%s\n| role | name | labelled by |\n|---|---|---|" % title)
    seen = [(n.getRoleName(), n.name) for n in walk(window) if showing(n)]
    for row in table:
        role, name = row[0], row[1]
        if (role, name) not in seen:
            print("| %s | %s | |" % (role, name))
            fail("%s: no %s named %r" % (title, role, name))
            continue
        labels = []
        if role == "text":
            labels = ["%s %r" % (label.getRoleName(), label.name)
                      for label in labelled_by(find(window, role, name))]
            wanted = [] if len(row) > 2 and row[2] is None else ["label %r" % name]
            # Qt also lists the frame a box stands in; the box's own label comes first.
            if labels[:1] != wanted:
                fail("%s: %r is labelled by %r, expected %r" % (title, name, labels, wanted))
        print("| %s | %s | %s |" % (role, name, ", ".join(labels)))
    texts = [name for role, name in seen if role == "text"]
    if "" in texts:
        fail("%s: an unnamed text box" % title)
    if len(set(texts)) != len(texts):
        fail("%s: text boxes share a name: %r" % (title, texts))
    if any(role == "separator" for role, _ in seen):
        fail("%s: a drawn line shows" % title)
    focused = [n.name for n in walk(window)
               if n.getState().contains(pyatspi.STATE_FOCUSED) and showing(n)]
    if len(focused) > 1:
        fail("%s: more than one focused object: %r" % (title, focused))


MAIN_TABLE = [("frame", "HTML Tapestrel 2.0 - "), ("text", "Document", None)] + [
    ("push button", name) for name in
    ["New", "Open", "Save As", "Print", "Copy", "Cut", "Paste", "Bold", "Italic", "Underline",
     "Heading 1", "Heading 7", "Paragraph Break", "Horizontal Rule", "HyperText", "Graphics",
     "Anchor", "Insert Address", "Bulleted List", "Numbered List", "Descriptive List", "Help"]]

DIALOGS = [
    ("HyperText", "HyperText", "Cancel", [
        ("text", "Enter text to be hyperlinked below:"),
        ("text", "Enter URL, Anchor, Sound file or External Image to link to:"),
        ("push button", "OK"), ("push button", "Cancel")]),
    ("Graphics", "Graphics", "Cancel", [
        ("text", "Enter path/filename of Inline Image:"),
        ("text", "Enter ALTernative text to replace image in text browsers:"),
        ("text", "Enter path/filename of External Image to link to:"),
        ("text", "Enter URL to link to:"),
        ("radio button", "Top"), ("radio button", "Middle"), ("radio button", "Bottom (Default)"),
        ("check box", "Link Graphic to External Image"),
        ("check box", "Link Graphic to Web Site (URL)")]),
    ("Anchor", "Anchor", "Cancel", [
        ("radio button", "Enter Source Anchor Name in the Source Document A"),
        ("radio button", "Enter Destination Anchor Name in the Destination Document B"),
        ("text", "Enter Hyperlink text or graphic", None),
        ("text", "Enter Destination Anchor text:"),
        ("check box", "Hyperlinked Graphic")]),
    ("Insert Address", "Address", "Cancel", [
        ("text", "Enter Email Address information here:"),
        ("push button", "OK"), ("push button", "Cancel")]),
    ("Bulleted List", "Bulleted List", "Done/Cancel", [("push button", "Done/Cancel")]),
    ("Numbered List", "Numbered List", "Done/Cancel", [("push button", "Done/Cancel")]),
    ("Descriptive List", "Descriptive List", "Done/Cancel", [
        ("text", "Descriptive List Topic:"), ("text", "List Text to follow List Topic:"),
        ("push button", "Done/Cancel")]),
]


ANCHOR_LINK_OPTION = "Enter Source Anchor Name in the Source Document A"
ANCHOR_LINKING = [("text", "Enter Hyperlink text or graphic"),
                  ("text", "Enter Document name and Destination Anchor Name:")]

# The option groups of the dialogs: the frame's caption and its options, in order.
GROUPS = {
    "Graphics": ("Align", ["Top", "Middle", "Bottom (Default)"]),
    "Anchor": ("Choose:", [ANCHOR_LINK_OPTION,
                           "Enter Destination Anchor Name in the Destination Document B"]),
}

# Menu items that open a submenu, and commands' items beside them.
SUBMENU_ITEMS = ["Font", "List", "Special Characters"]
COMMAND_ITEMS = ["Enlarge Font", "New"]

HELP_TABLE = [("document frame", "Tapestrel Help"), ("push button", "Close")]


def events_after(source, types, keys):
    """The events of those types from the source while the keys are pressed one by one."""
    received = []

    def listener(event):
        if event.source == source:
            received.append((event.type, event.detail1))

    pyatspi.Registry.registerEventListener(listener, *types)
    loop = GLib.MainLoop()
    for i, key in enumerate(keys):
        GLib.timeout_add(1000 * (i + 1), lambda key=key: xdotool("key", key) and False)
    GLib.timeout_add(1000 * (len(keys) + 2), lambda: loop.quit() and False)
    loop.run()
    pyatspi.Registry.deregisterEventListener(listener, *types)
    return received


def focused_in(window):
    return [(n.getRoleName(), n.name) for n in walk(window)
            if n.getState().contains(pyatspi.STATE_FOCUSED) and showing(n)]


def check_help(process, app, main):
    """About > Help shows the guide as a read-only document a reader reads in parts."""
    items = [n for n in walk(main) if n.getRoleName() == "menu item" and n.name == "Help"]
    if not items:
        fail("no Help menu item")
        return
    action = items[0].queryAction()
    action.doAction(next((i for i in range(action.nActions)
                          if action.getName(i).lower() == "press"), 0))
    window = window_named(app, "Tapestrel Help")
    if window is None:
        fail("Help: the window did not open")
        return
    check_tree("Tapestrel Help", window, HELP_TABLE)
    document = find(window, "document frame", "Tapestrel Help")
    if document is None:
        return
    if document.getState().contains(pyatspi.STATE_EDITABLE):
        fail("Help: the guide is editable")
    try:
        document.queryEditableText()
        fail("Help: the guide offers to be edited")
    except NotImplementedError:
        pass
    guide = document.queryText().getText(0, -1)
    if not guide.startswith("Tapestrel 2.0\nTapestrel is an editor"):
        fail("Help: the guide reads %r" % guide[:60])
    fuzz_text(process, document, guide)
    # The arrow keys move a caret a reader is told of: Down to the paragraph after the
    # heading "Tapestrel 2.0", Ctrl+Right over its first word.
    click(document)
    document.queryText().setCaretOffset(0)
    moved = events_after(document, ["object:text-caret-moved"], ["Down", "ctrl+Right"])
    print("\nHelp caret events after Down, Ctrl+Right: %r" % moved)
    if [detail for _, detail in moved][-2:] != [14, 24]:
        fail("Help: caret events %r, expected 14 then 24" % moved)
    if document.queryText().caretOffset != 24:
        fail("Help: the caret stands at %d" % document.queryText().caretOffset)
    click(find(window, "push button", "Close"))


def check_groups(caption, dialog):
    """Each option is found in the panel of its frame, which labels it: a reader names the
    group as the focus comes to it and the option by its own caption."""
    group, options = GROUPS[caption]
    print("\n%s options: | option | parent | labelled by |" % caption)
    for name in options:
        option = find(dialog, "radio button", name)
        if option is None:
            fail("%s: no option %r" % (caption, name))
            continue
        parent = option.parent
        labels = [(label.getRoleName(), label.name) for label in labelled_by(option)]
        print("| %s | %s %r | %r |" % (name, parent.getRoleName(), parent.name, labels))
        if (parent.getRoleName(), parent.name) != ("panel", group):
            fail("%s: %r lies in %s %r, expected panel %r"
                 % (caption, name, parent.getRoleName(), parent.name, group))
        if labels[:1] != [("panel", group)]:
            fail("%s: %r is labelled by %r, expected panel %r" % (caption, name, labels, group))
        index = option.getIndexInParent()
        if parent.getChildAtIndex(index) != option:
            fail("%s: %r is not its parent's child %d" % (caption, name, index))
    names = [n.name for n in walk(dialog) if n.getRoleName() == "radio button"]
    if names != options:
        fail("%s: the tree holds the options %r, expected %r" % (caption, names, options))


def check_submenu_items(main):
    """A menu item that opens a submenu is expandable, expanded while the submenu shows, and
    holds it; a command's item is not. (Qt's bridge does not carry the has-popup state.)"""
    items = {n.name: n for n in walk(main) if n.getRoleName() == "menu item"}

    def told(name):
        item = items[name]
        states = item.getState()
        return (states.contains(pyatspi.STATE_EXPANDABLE),
                states.contains(pyatspi.STATE_EXPANDED),
                item.childCount and item.getChildAtIndex(0).getRoleName())

    missing = [name for name in SUBMENU_ITEMS + COMMAND_ITEMS if name not in items]
    if missing:
        fail("no menu items %r" % missing)
        return
    before = {name: told(name) for name in SUBMENU_ITEMS + COMMAND_ITEMS}
    print("\nmenu items (expandable, expanded, child): %r" % before)
    for name in SUBMENU_ITEMS:
        if before[name] != (True, False, "popup menu"):
            fail("menu item %r is told as %r, expected a submenu" % (name, before[name]))
    for name in COMMAND_ITEMS:
        if before[name] != (False, False, 0):
            fail("menu item %r is told as %r, expected a command" % (name, before[name]))
    # Edit, then Font by its access key: the item says its submenu shows.
    xdotool("key", "alt+e")
    time.sleep(0.5)
    xdotool("key", "f")
    time.sleep(0.5)
    opened = told("Font")
    print("Font after Alt+E, F: %r" % (opened,))
    if opened[:2] != (True, True):
        fail("Font with its submenu open is told as %r, expected expanded" % (opened,))
    for _ in range(3):
        xdotool("key", "Escape")
    time.sleep(0.5)
    focus = [name for name, item in items.items() if item.getState().contains(pyatspi.STATE_FOCUSED)]
    if focus:
        fail("menu items %r keep the focus after Escape" % focus)


def check_file_dialog(app, main):
    """Space on the Save As button: the dialog is activated and its name box focused, and
    none of its set-up changes (names, descriptions, values, selections, enabled states of
    its controls) comes before that for a reader to work through first."""
    button = find(main, "push button", "Save As")
    button.queryComponent().grabFocus()
    time.sleep(1)
    received = []

    def listener(event):
        try:
            window = event.source
            while window is not None and window.getRoleName() not in ("dialog", "frame"):
                window = window.parent
            if window is not None and window.name == "Save As":
                received.append((event.type, event.source.getRoleName(), event.source.name))
        except Exception:
            pass

    types = ["window:activate", "object:state-changed:focused",
             "object:state-changed:sensitive", "object:state-changed:enabled",
             "object:property-change:accessible-name",
             "object:property-change:accessible-description",
             "object:property-change:accessible-value", "object:selection-changed"]
    pyatspi.Registry.registerEventListener(listener, *types)
    loop = GLib.MainLoop()
    GLib.timeout_add(500, lambda: xdotool("key", "space") and False)
    GLib.timeout_add(4000, lambda: loop.quit() and False)
    loop.run()
    pyatspi.Registry.deregisterEventListener(listener, *types)
    activated = next((i for i, e in enumerate(received) if e[0] == "window:activate"), None)
    print("\nSave As: %d events before its activation, then %r"
          % (activated if activated is not None else -1,
             received[activated:activated + 4] if activated is not None else None))
    if activated is None:
        fail("Save As: no window:activate event")
    elif activated:
        fail("Save As: a reader is told %d events before the dialog is activated: %r"
             % (activated, received[:5]))
    focused = [e for e in received if e[0] == "object:state-changed:focused"]
    if not focused or focused[-1][1:] != ("text", "File name:"):
        fail("Save As: focus events %r, expected the box 'File name:'" % focused)
    xdotool("key", "Escape")
    time.sleep(1)


def check_anchor_help_and_focus(dialog):
    """The help frame's text is read as the description of the window and its boxes; an
    arrow key that chooses the other mode leaves the focus in that mode's box."""
    source = find(dialog, "text", ANCHOR_LINKING[0][1])
    help_text = dialog.description
    print("\nAnchor description: %r" % help_text[:70])
    if not help_text.startswith("-In the Hyperlink text box, enter the text"):
        fail("Anchor: the window is described as %r" % help_text)
    if source.description != help_text:
        fail("Anchor: the source box is described as %r" % source.description)
    if not source.getState().contains(pyatspi.STATE_FOCUSED):
        fail("Anchor: after a click on the link option the focus is on %r" % focused_in(dialog))
    xdotool("key", "Tab")
    time.sleep(0.5)
    xdotool("key", "Right")
    time.sleep(1)
    focus = focused_in(dialog)
    print("Anchor focus after Tab, Right: %r" % focus)
    if focus != [("text", "Enter Destination Anchor text:")]:
        fail("Anchor: after an arrow to the named-anchor option the focus is on %r" % focus)


def check_go_to_line(app, main):
    """Go to Line's box reads its number whole, at the caret after it too."""
    xdotool("key", "ctrl+g")
    window = window_named(app, "Go to Line")
    if window is None:
        fail("Go to Line: the window did not open")
        return
    box = find(window, "text", "Line number:")
    if box is None:
        fail("Go to Line: no box named 'Line number:'")
        return
    text = box.queryText()
    answers = [text.getText(0, -1)] + [
        tuple(text.getTextAtOffset(text.characterCount, boundary))
        for boundary in (pyatspi.TEXT_BOUNDARY_WORD_START, pyatspi.TEXT_BOUNDARY_LINE_START)]
    print("\nGo to Line box: %r" % answers)
    if answers != ["1", ("1", 0, 1), ("1", 0, 1)]:
        fail("Go to Line: the box reads %r" % answers)
    xdotool("key", "Escape")
    time.sleep(0.5)


def names_told(role, keys, pause=1000):
    """What objects of that role are told by name while the keys are pressed, one by one:
    for each key (a key name or ("type", text)), the names told after it, each once (the
    bus may hand a listener an event twice)."""
    told = [[] for _ in keys] or [[]]
    pressed = [0]

    def listener(event):
        try:
            name = event.source.name
            if event.source.getRoleName() == role and name not in told[pressed[0]]:
                told[pressed[0]].append(name)
        except Exception:
            pass

    def press(i, key):
        pressed[0] = i
        xdotool(*(["type", key[1]] if isinstance(key, tuple) else ["key", key]))
        return False

    types = ["object:property-change:accessible-name"]
    pyatspi.Registry.registerEventListener(listener, *types)
    loop = GLib.MainLoop()
    for i, key in enumerate(keys):
        GLib.timeout_add(pause * (i + 1), lambda i=i, key=key: press(i, key))
    GLib.timeout_add(pause * (len(keys) + 2), lambda: loop.quit() and False)
    loop.run()
    pyatspi.Registry.deregisterEventListener(listener, *types)
    return told


WRAPPED = "Passed the end; went on from the start. "


def check_find(app, main):
    """Each Find Next is told by the status line, a notification: the match's line and text,
    the wrap with it, and a text not found at each press, the same words again too."""
    xdotool("key", "ctrl+f")
    window = window_named(app, "Find")
    if window is None:
        fail("Find: the window did not open")
        return
    time.sleep(0.5)
    told = names_told("notification", [("type", "dich"), "Return", "Return", "ctrl+a",
                                     ("type", "zzz"), "Return", "Return"])
    print("\nFind status told: %r" % told)
    # The first press may wrap too, as the caret may stand after the one "dich".
    first = told[1][0] if len(told[1]) == 1 else ""
    expected = [[], [first], [WRAPPED + "line 1: dich"], [], [],
                ['Cannot find "zzz".'], ['Cannot find "zzz".']]
    if not first.endswith("line 1: dich") or told != expected:
        fail("Find: the status line told %r, expected %r" % (told, expected))
    status = [n for n in walk(window) if n.getRoleName() == "notification"]
    if len(status) != 1 or status[0].name != 'Cannot find "zzz".':
        fail("Find: status bars %r" % [n.name for n in status])
    xdotool("key", "Escape")
    time.sleep(0.5)


def check_findings(app, main):
    """F7: the list is named Findings, the check's end tells the count with the first
    finding, and each arrow key focuses a row that reads as one finding: a list item of a
    list, not a table's cell."""
    told = names_told("notification", ["F7"], pause=1500)[0]
    window = window_named(app, "Check HTML")
    if window is None:
        fail("Check HTML: the window did not open")
        return
    deadline = time.time() + 30
    while time.time() < deadline and not any("finding" in n for n in told):
        told += names_told("notification", [])[0]
    print("\nCheck HTML status told: %r" % told)
    pattern = re.compile(r"^\d+ findings?\. line \d+, column \d+, (warning|error): .+")
    if not told or not pattern.match(told[-1]):
        fail("Check HTML: the end of the check was told as %r" % told[-1:])
    lists = [n for n in walk(window) if n.getRoleName() in ("list", "tree", "tree table", "table")]
    if [(n.getRoleName(), n.name) for n in lists] != [("list", "Findings")]:
        fail("Check HTML: lists %r, expected the list 'Findings'"
             % [(n.getRoleName(), n.name) for n in lists])
        return
    # A reader that finds a table reads each cell of the focused row.
    if "Table" in pyatspi.listInterfaces(lists[0]):
        fail("Check HTML: the findings offer a table")
    focused = []
    row = re.compile(r"^line \d+, column \d+, (warning|error): .+")

    def listener(event):
        if event.detail1 == 1:
            focused.append((event.source.getRoleName(), event.source.name))

    def row_after(action, wanted, timeout=15):
        """Runs the action, then waits until the wanted row is focused, or the time is up:
        a loaded machine may take seconds to answer, so the wait ends on the event."""
        count = len(focused)
        loop = GLib.MainLoop()
        deadline = time.time() + timeout

        def poll():
            if time.time() > deadline or wanted in [name for _, name in focused[count:]]:
                loop.quit()
                return False
            return True

        GLib.idle_add(lambda: action() and False)
        GLib.timeout_add(50, poll)
        loop.run()

    findings = lists[0]
    rows = [findings.getChildAtIndex(r).name for r in range(min(2, findings.childCount))]
    print("Check HTML first rows: %r" % rows)
    if len(rows) < 2:
        fail("Check HTML: %d rows listed, expected at least two" % findings.childCount)
        return
    pyatspi.Registry.registerEventListener(listener, "object:state-changed:focused")
    # The list may have had the focus since it was empty, with no row current yet: Home
    # makes the first one current, unless it is already.
    lists[0].queryComponent().grabFocus()
    row_after(lambda: xdotool("key", "Home"), rows[0], timeout=3)
    start = len(focused)
    row_after(lambda: xdotool("key", "Down"), rows[1])
    row_after(lambda: xdotool("key", "Up"), rows[0])
    time.sleep(0.3)
    pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:focused")
    # The bus may hand a listener the same event twice.
    focused = [f for i, f in enumerate(focused) if i == start or (i > start and f != focused[i - 1])]
    print("Check HTML focus after Down, Up: %r" % focused)
    if len(focused) < 2 or not all(role == "list item" and row.match(name)
                                   for role, name in focused[-2:]) \
            or focused[-1] == focused[-2]:
        fail("Check HTML: rows focused as %r, expected two findings" % focused)
    # The row Up came back to is the list's first child, focused and selected; the row
    # left is neither.
    first, second = findings.getChildAtIndex(0), findings.getChildAtIndex(1)
    states = [[s for s in (pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SELECTABLE,
                           pyatspi.STATE_FOCUSED, pyatspi.STATE_SELECTED)
               if child.getState().contains(s)] for child in (first, second)]
    if states != [[pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SELECTABLE, pyatspi.STATE_FOCUSED,
                   pyatspi.STATE_SELECTED], [pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SELECTABLE]]:
        fail("Check HTML: the first two rows have the states %r" % states)
    if first.getIndexInParent() != 0 or second.getIndexInParent() != 1 \
            or first.parent != findings:
        fail("Check HTML: the rows stand at %d and %d in %r"
             % (first.getIndexInParent(), second.getIndexInParent(), first.parent))
    # Up comes back to the first row: the finding told as the check ended.
    if told and focused and told[-1].split(". ", 1)[-1] != focused[-1][1]:
        fail("Check HTML: the first finding told %r, the first row reads %r"
             % (told[-1], focused[-1][1]))
    xdotool("key", "Escape")
    time.sleep(0.5)


def check_windows(app, main):
    check_tree("MainForm", main, MAIN_TABLE)
    for button, caption, close, table in DIALOGS:
        click(find(main, "push button", button))
        dialog = window_named(app, caption) if caption != main.name else None
        if dialog is None or dialog.name != caption:
            fail("%s: the window did not open" % caption)
            continue
        check_tree(caption, dialog, table)
        if caption in GROUPS:
            check_groups(caption, dialog)
        if caption == "Anchor":
            # Linking to an anchor shows the source box's heading, which then labels it.
            click(find(dialog, "radio button", ANCHOR_LINK_OPTION))
            time.sleep(0.5)
            check_tree("Anchor, linking", dialog, ANCHOR_LINKING)
            check_anchor_help_and_focus(dialog)
        click(find(dialog, "push button", close))
        deadline = time.time() + 30
        while time.time() < deadline and window_named(app, caption, timeout=0.1) is not None:
            time.sleep(0.2)


def fuzz_text(process, document, expected):
    """Fires every text query at -1, 0, the end, one past it and a seeded spread; the
    program answers each and keeps running, and what it says matches the document."""
    text = document.queryText()
    count = text.characterCount
    if count != len(expected):
        fail("characterCount %d, the document holds %d characters" % (count, len(expected)))
    rng = random.Random(1729)
    offsets = [-1, 0, count, count + 1, -2, 2**31 - 1, -2**31]
    offsets += [rng.randint(-3, count + 3) for _ in range(300)]
    boundaries = [pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
                  pyatspi.TEXT_BOUNDARY_WORD_END, pyatspi.TEXT_BOUNDARY_SENTENCE_START,
                  pyatspi.TEXT_BOUNDARY_LINE_START, pyatspi.TEXT_BOUNDARY_LINE_END]
    queries = 0
    for offset in offsets:
        end = min(offset + rng.randint(0, 5), 2**31 - 1)
        answered = [
            text.getText(offset, end), text.getText(offset, -1),
            text.getCharacterAtOffset(offset), text.getCharacterExtents(offset, 0),
            text.getRangeExtents(offset, min(end, count + 1), 0),
            text.getOffsetAtPoint(offset, offset, 0), text.getAttributes(offset),
            text.getNSelections(), text.getSelection(0), text.caretOffset,
        ]
        for boundary in boundaries:
            answered += [text.getTextAtOffset(offset, boundary),
                         text.getTextBeforeOffset(offset, boundary),
                         text.getTextAfterOffset(offset, boundary)]
        queries += len(answered)
        # A character's text, where the bus can carry it (a string never holds NUL).
        if 0 <= offset < count and expected[offset] != "\0":
            got = text.getText(offset, offset + 1)
            if got != expected[offset]:
                fail("getText(%d, %d) = %r, expected %r" % (offset, offset + 1, got,
                                                             expected[offset]))
        if process.poll() is not None:
            fail("the program ended after queries at offset %d" % offset)
            return queries
    for offset in offsets[:20]:
        text.setCaretOffset(offset)
        queries += 1
        caret = text.caretOffset
        if caret != max(0, min(offset, count)):
            fail("caret set to %d stands at %d" % (offset, caret))
    print("\ntext queries answered: %d on %d characters; the program is running: %s"
          % (queries, count, process.poll() is None))
    return queries


def events_after_a_key(document, count):
    """Ctrl+End, then one key: the events carry offsets in characters of the document."""
    received = []

    def listener(event):
        if event.source == document:
            received.append((event.type, event.detail1, event.detail2, event.any_data))

    types = ["object:text-changed:insert", "object:text-caret-moved"]
    pyatspi.Registry.registerEventListener(listener, *types)
    loop = GLib.MainLoop()
    click(document)
    GLib.timeout_add(1500, lambda: xdotool("key", "ctrl+End") and False)
    GLib.timeout_add(4000, lambda: xdotool("type", "x") and False)
    GLib.timeout_add(9000, lambda: loop.quit() and False)
    loop.run()
    pyatspi.Registry.deregisterEventListener(listener, *types)
    print("\nevents after Ctrl+End and a key in %d characters:" % count)
    for event in received:
        print("  %s %d %d %r" % event)
    inserted = [e for e in received if e[0] == "object:text-changed:insert"]
    if [(e[1], e[2], e[3]) for e in inserted] != [(count, 1, "x")]:
        fail("insert events %r, expected one at %d" % (inserted, count))
    carets = [e[1] for e in received if e[0] == "object:text-caret-moved"]
    if not carets or carets[-1] != count + 1 or count not in carets:
        fail("caret events %r, expected %d then %d" % (carets, count, count + 1))


def run():
    mixed = os.path.join(workdir, "mixed.htm")
    content = "<P>gr\u00fc\u00df dich\r\n\u20ac 5\r\n\0\0 x\ry\n\U0001F600 end\r\n"
    with open(mixed, "wb") as f:
        f.write(content.encode("utf-8"))
    process = start(mixed)
    try:
        app = application(process)
        main = window_named(app, "HTML Tapestrel 2.0")
        xdotool("search", "--sync", "--pid", str(process.pid), "--name", "HTML Tapestrel",
                "windowactivate", "--sync")
        document = find(main, "text", "Document")
        MAIN_TABLE[0] = ("frame", "HTML Tapestrel 2.0 - " + mixed)
        fuzz_text(process, document, content)
        # Ctrl+Right stops at the end of "dich"; the word there is "dich".
        word = tuple(document.queryText().getTextAtOffset(12, pyatspi.TEXT_BOUNDARY_WORD_START))
        print("\nword at the end of the first line: %r" % (word,))
        if word != ("dich", 8, 12):
            fail("the word at the end of the first line is %r" % (word,))
        check_windows(app, main)
        check_go_to_line(app, main)
        check_find(app, main)
        check_findings(app, main)
        check_submenu_items(main)
        check_file_dialog(app, main)
        check_help(process, app, main)
        if process.poll() is not None:
            fail("the program ended")
    finally:
        process.kill()
        process.wait()

    large = os.path.join(workdir, "large.htm")
    line = "<P>Zeile mit \u00e4 und \u20ac, ganz gew\u00f6hnlich.\r\n"
    lines = 10 * 1024 * 1024 // len(line.encode("utf-8")) + 1
    with open(large, "wb") as f:
        f.write((line * lines).encode("utf-8"))
    process = start(large)
    try:
        app = application(process)
        main = window_named(app, "HTML Tapestrel 2.0", timeout=120)
        xdotool("search", "--sync", "--pid", str(process.pid), "--name", "HTML Tapestrel",
                "windowactivate", "--sync")
        document = find(main, "text", "Document")
        deadline = time.time() + 120
        while time.time() < deadline and document.queryText().characterCount < len(line) * lines:
            time.sleep(0.5)
        events_after_a_key(document, len(line) * lines)
    finally:
        process.kill()
        process.wait()
    print("\n%d failures" % len(failures))
    return 1 if failures else 0


sys.exit(run())
