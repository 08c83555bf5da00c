#!/usr/bin/python3
"""The game as a screen reader meets it: a real AT-SPI client (pyatspi) on the accessibility bus
reads the running game's tree, presses its controls through their actions, moves the keyboard
focus with real keys and solves a linked puzzle.

Runs inside a private session bus with DISPLAY on a private X server (tests/a11y/run.sh sets that
up); TALLYROW names the program. Every wait is a poll of the accessible tree with a deadline.
"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

LINK = "https://tallyrow.github.io/#NDI3MT0zNX40Mg"  # 4 2 7 1 = 35
DEADLINE = 20.0  # seconds for anything to show up; the whole run takes a few
# The history's skipped entries are on the history button's badge, and in its name.
SKIPPED = sum(1 for i in range(int(os.environ.get("HISTORY_ENTRIES", "0"))) if i % 7 == 3)
HISTORY = f"History, {SKIPPED} skipped" if SKIPPED else "History"
HEADER = ["Skip puzzle", HISTORY, "Share", "Menu"]


class Failure(Exception):
    pass


def dispatch():
    """Hands the events that have arrived to the listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def poll(what, probe, timeout=DEADLINE):
    """Asks `probe` until it gives something true, and returns that; fails after `timeout`."""
    end = time.monotonic() + timeout
    last = None
    while True:
        dispatch()
        try:
            value = probe()
            if value:
                return value
        except GLib.Error as error:  # the object went away while it was read
            last = error
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}" + (f" ({last})" if last else ""))
        time.sleep(0.02)


def session_bus_has(name):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "NameHasOwner", GLib.Variant("(s)", (name,)),
                          GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


class Heard:
    """The events a screen reader listens for, as they arrive: (type, source name or the text
    changed, detail)."""

    TYPES = ["focus:", "object:state-changed:focused", "object:property-change:accessible-name",
             "object:text-changed",
             "object:children-changed", "object:text-caret-moved"]

    def __init__(self):
        self.events = []
        self.children = []
        self.listener = pyatspi.Registry.registerEventListener(self._heard, *self.TYPES)

    def _heard(self, event):
        try:
            name = event.source.name if event.source is not None else ""
        except GLib.Error:
            name = ""
        if event.type.startswith("object:text-changed"):
            name = event.any_data if isinstance(event.any_data, str) else ""  # the text changed
        self.events.append((event.type, name, event.detail1))
        # What a child came or went: its role and name, read while it is there.
        if event.type.startswith("object:children-changed"):
            try:
                child = event.any_data
                if child is not None:
                    self.children.append((event.type, child.getRole(), child.name))
            except (GLib.Error, AttributeError):
                pass

    def clear(self):
        dispatch()
        self.events.clear()
        self.children.clear()

    def wait(self, what, wanted):
        """Waits for an event for which wanted(type, name, detail1) holds."""
        return poll(what, lambda: next((e for e in self.events if wanted(*e)), None))


class Game:
    """The running game as the client sees it."""

    def __init__(self, process):
        self.process = process
        self.heard = Heard()
        self.app = poll("the game on the accessibility bus", self._find_app)
        # Read everything from the game itself: without a main loop, the client's cache would
        # never hear of changes.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.frame = poll("the game's frame", self._find_frame)
        self.window_id = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(process.pid)],
            check=True, capture_output=True, text=True, timeout=DEADLINE).stdout.split()[0]

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clear_cache()
        for app in desktop:
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        if self.process.poll() is not None:
            raise Failure(f"the game ended with status {self.process.returncode}")
        return None

    def _find_frame(self):
        for child in self.app:
            if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                return child
        return None

    def nodes(self):
        """Every object below the frame, depth first."""
        self.app.clear_cache()
        found = []

        def walk(node):
            for child in node:
                if child is not None:
                    found.append(child)
                    walk(child)
        walk(self.frame)
        return found

    def top(self):
        self.app.clear_cache()
        return [c for c in self.frame if c is not None]

    def find(self, role, name):
        for node in self.nodes():
            if node.getRole() == role and node.name == name:
                return node
        return None

    def wait_for(self, role, name):
        return poll(f"{role} {name!r}", lambda: self.find(role, name))

    def named(self, role):
        return [n.name for n in self.nodes() if n.getRole() == role]

    def focused(self):
        for node in self.nodes():
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        return None

    def row(self):
        for node in self.nodes():
            if node.getRole() == pyatspi.ROLE_TEXT:
                return node
        return None

    def row_text(self):
        row = self.row()
        if row is None:
            return None
        text = row.queryText()
        return text.getText(0, -1)

    def press(self, node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failure(f"{node.name!r} has no Press action, only {names}")
        action.doAction(names.index("Press"))

    def key(self, *keys):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], check=True,
                       timeout=DEADLINE)
        subprocess.run(["xdotool", "key", "--delay", "20", *keys], check=True, timeout=DEADLINE)


def check(condition, message):
    if not condition:
        raise Failure(message)


def child_with(node, role):
    return next((c for c in node if c is not None and c.getRole() == role), None)


def read_history(game):
    """The history panel's structure: a titled panel, its tab list, a list that tells its size
    and holds only the rows in sight, each with its place and a share button naming its entry."""
    entries = int(os.environ["HISTORY_ENTRIES"])
    panel = poll("the History panel", lambda: next(
        (n for n in game.top() if n.getRole() == pyatspi.ROLE_PANEL and n.name == "History"),
        None))
    heading = child_with(panel, pyatspi.ROLE_HEADING)
    check(heading is not None and heading.name == "History", "the panel has no title heading")
    tab_list = child_with(panel, pyatspi.ROLE_PAGE_TAB_LIST)
    check(tab_list is not None, "no page tab list in the panel")
    tabs = [t.name for t in tab_list if t is not None]
    check(tabs == ["All", "Solved", "Skipped"], f"the tab list holds {tabs}")
    rows = child_with(panel, pyatspi.ROLE_LIST)
    check(rows is not None, "no list in the panel")
    items = [c for c in rows if c is not None and c.getRole() == pyatspi.ROLE_LIST_ITEM]
    described = [i.description for i in items]
    size = int(rows.description.split()[0])
    check(size >= entries, f"the list says it has {rows.description!r}, not {entries} or more")
    check(0 < len(items) < size, f"{len(items)} of {size} rows are objects: only those in sight")
    check(described[:2] == [f"1 of {size}", f"2 of {size}"],
          f"the first items are placed {described[:2]}")
    shares = [c.name for i in items for c in i if c is not None
              and c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    check(len(shares) >= 2 and all(n.startswith("Share ") and " equals " in n for n in shares),
          f"the share buttons are named {shares}")
    check(len(set(shares)) == len(shares) or len(shares) < 2,
          f"two share buttons share a name: {shares}")
    print(f"history: {len(items)} of {rows.description!r} in sight, first {described[0]!r}, "
          f"shares {shares[:2]}")
    return panel


def read_clear_dialog(game):
    """The clear dialog: an alert with its question as the description, the focus inside it."""
    game.press(game.wait_for(pyatspi.ROLE_PUSH_BUTTON, "Clear history"))
    dialog = poll("the clear dialog", lambda: next(
        (n for n in game.nodes() if n.getRole() == pyatspi.ROLE_ALERT), None))
    check(dialog.description == "Clear your history?",
          f"the dialog's description is {dialog.description!r}")
    print("clear dialog:", dialog.name, "-", dialog.description)
    inside = {c.name for c in dialog if c is not None}
    check({"Cancel", "Clear"} <= inside, f"the dialog holds {inside}")
    focus = poll("the focus in the dialog", game.focused)
    check(focus.name in ("Cancel", "Clear"), f"the focus is on {focus.name!r}")
    game.key("Tab", "Tab", "Tab")
    focus = poll("the focus after Tab", game.focused)
    check(focus.name in ("Cancel", "Clear"), f"Tab took the focus out to {focus.name!r}")
    game.press(game.find(pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    poll("the dialog to close", lambda: not any(
        n.getRole() == pyatspi.ROLE_ALERT for n in game.nodes()))


def run(game):
    check(game.frame.name == "Tallyrow", f"the frame is named {game.frame.name!r}")
    check(game.frame.getState().contains(pyatspi.STATE_SHOWING), "the frame is not showing")

    # The four header buttons, by role and name.
    for name in HEADER:
        button = game.wait_for(pyatspi.ROLE_PUSH_BUTTON, name)
        extents = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(extents.width > 0 and extents.height > 0, f"{name!r} has no extents: {extents}")
    print("header buttons:", ", ".join(HEADER))
    # A button's key says itself with it: the skip's Ctrl+N as a shortcut (mnemonic, key
    # sequence, shortcut), which a reader speaks after the button.
    binding = game.find(pyatspi.ROLE_PUSH_BUTTON, "Skip puzzle").queryAction().getKeyBinding(0)
    check(binding.split(";")[-1] == "<Control>n", f"the skip's key binding is {binding!r}")
    print("key binding:", binding)

    # The linked puzzle's row, read as text.
    text = poll("the linked row", game.row_text)
    check(text.startswith("4 2 7 1 equals 35"), f"the row reads {text!r}")
    print("row:", text)

    # Sharing says "Link copied" aloud: a notification comes into the tree.
    game.heard.clear()
    game.press(game.find(pyatspi.ROLE_PUSH_BUTTON, "Share"))
    game.heard.wait("Link copied to come", lambda t, n, d: any(
        c[1] == pyatspi.ROLE_NOTIFICATION and c[2] == "Link copied" for c in game.heard.children))
    print("announced: Link copied")

    # "History" pressed through its action opens the panel with its three tabs; the board's
    # controls are gone, and the client hears of the new children and where the focus is.
    game.heard.clear()
    game.press(game.find(pyatspi.ROLE_PUSH_BUTTON, HISTORY))
    tabs = poll("three page tabs",
                lambda: len(t := game.named(pyatspi.ROLE_PAGE_TAB)) == 3 and t)
    check(tabs == ["All", "Solved", "Skipped"], f"the tabs are {tabs}")
    check(game.find(pyatspi.ROLE_PUSH_BUTTON, "Skip puzzle") is None,
          "the board's buttons are still in the tree")
    game.heard.wait("children-changed on the frame",
                    lambda t, n, d: t.startswith("object:children-changed") and n == "Tallyrow")
    game.heard.wait("the focus on the tab shown",
                    lambda t, n, d: t.startswith("focus") and n == "All")
    print("history tabs:", ", ".join(tabs))
    read_history(game)

    # Keys move the keyboard focus, and the client sees the focused object change.
    first_name = poll("a focused object", game.focused).name
    game.heard.clear()
    game.key("Tab")
    second = poll("the focus to move on", lambda: (f := game.focused()) is not None
                  and f.name != first_name and f)
    game.heard.wait(f"a focus event for {second.name!r}",
                    lambda t, n, d: t.startswith("object:state-changed:focused") and d == 1
                    and n == second.name)
    print(f"focus: {first_name!r} -> {second.name!r}")
    read_clear_dialog(game)

    # Back to the board, where the row and the tray are.
    game.key("Escape")
    poll("the board again", lambda: game.row() is not None)
    check(game.row_text().startswith("4 2 7 1 equals 35"), "the row changed on its own")

    # The caret as a reader asks for it: set into the space between 2 and 7, it stands at the 7,
    # and each character has a box of its own within the row.
    row = game.row()
    text = row.queryText()
    text.setCaretOffset(len("4 2"))
    poll("the caret before 7", lambda: game.row().queryText().caretOffset == len("4 2 "))
    text = game.row().queryText()
    check(text.getText(text.caretOffset, text.caretOffset + 1) == "7",
          "the character at the caret is not the 7")
    whole = game.row().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    four = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    seven = text.getCharacterExtents(len("4 2 "), pyatspi.DESKTOP_COORDS)
    check(0 < four[2] < whole.width and seven[0] > four[0],
          f"character boxes {four} and {seven} in the row's {whole}")
    print(f"caret: at {text.caretOffset}, on '7'; boxes 4 {tuple(four)}, 7 {tuple(seven)}")

    # Solve with the tray's operator buttons: 42 - 7 x 1 = 35. "minus" is pressed with keys: from
    # the row, Shift+Tab reaches it; Return places it and the focused button says so.
    game.key("shift+Tab")
    poll("the focus on minus", lambda: (f := game.focused()) is not None and f.name == "minus")
    game.heard.clear()
    game.key("Return")
    poll("the minus in the row",
         lambda: game.row_text().startswith("4 2 minus 7 1 equals 35"))
    game.heard.wait("an event on the pressed button", lambda t, n, d:
                    t.startswith("focus") and n == "minus")
    game.heard.clear()
    game.row().queryText().setCaretOffset(len("4 2 minus 7"))  # the space before 1
    game.heard.wait("the caret moving", lambda t, n, d:
                    t == "object:text-caret-moved" and d == len("4 2 minus 7 "))
    poll("the caret before 1",
         lambda: game.row().queryText().caretOffset == len("4 2 minus 7 "))
    game.heard.clear()
    game.press(game.wait_for(pyatspi.ROLE_PUSH_BUTTON, "times"))
    solved = poll("the row to read solved", lambda: "solved" in (game.row_text() or "")
                  and game.row_text())
    game.heard.wait("the row's new words", lambda t, n, d:
                    t.startswith("object:text-changed:insert") and "solved" in n)
    check(solved.startswith("4 2 minus 7 times 1 equals 35"), f"the solved row reads {solved!r}")
    print("solved:", solved)
    poll("the next-puzzle button", lambda: game.find(pyatspi.ROLE_PUSH_BUTTON, "Next puzzle"))
    result = poll("the challenge result", lambda: next(
        (n.name for n in game.nodes() if n.name.startswith("solved in ")), None))
    check(result.endswith("faster than 0:42"), f"the challenge result reads {result!r}")
    print("result:", result)

    # The statistics panel from the menu: its figures are labels, its days buttons named in words.
    game.key("Escape")
    game.press(game.wait_for(pyatspi.ROLE_PUSH_BUTTON, "Statistics"))
    poll("the solved figure", lambda: any(n.name == "All puzzles, Solved: 1" for n in game.nodes()))
    today = poll("today's day button", lambda: next(
        (n for n in game.named(pyatspi.ROLE_PUSH_BUTTON)
         if n.endswith(", today") or ", today," in n), None))
    check(game.find(pyatspi.ROLE_PUSH_BUTTON, "Previous month") is not None,
          "the month arrows are not buttons")
    print("statistics:", today)


def main():
    game_path = os.environ["TALLYROW"]
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    process = None
    try:
        poll("the accessibility bus", lambda: session_bus_has("org.a11y.Bus"))
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        process = subprocess.Popen([game_path, LINK], env=env)
        try:
            game = Game(process)
        except Failure as failure:
            # Seen on a machine shared with other X servers: the game could now and then not
            # connect to the display that had just taken a client. Once more, said out loud.
            if process.poll() is None:
                raise
            print(f"retrying once: {failure}", file=sys.stderr)
            process = subprocess.Popen([game_path, LINK], env=env)
            game = Game(process)
        run(game)
        print("screen reader test passed")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if process is not None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        launcher.terminate()
        launcher.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
