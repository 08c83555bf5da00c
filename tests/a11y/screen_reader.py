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
HEADER = ["Skip puzzle", "History", "Share", "Menu"]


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
    """The events a screen reader listens for, as they arrive: (type, source name, detail)."""

    TYPES = ["focus:", "object:state-changed:focused", "object:property-change:accessible-name",
             "object:children-changed", "object:text-caret-moved"]

    def __init__(self):
        self.events = []
        self.listener = pyatspi.Registry.registerEventListener(self._heard, *self.TYPES)

    def _heard(self, event):
        try:
            name = event.source.name if event.source is not None else ""
        except GLib.Error:
            name = ""
        self.events.append((event.type, name, event.detail1))

    def clear(self):
        dispatch()
        self.events.clear()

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


def run(game):
    check(game.frame.name == "Tallyrow", f"the frame is named {game.frame.name!r}")
    check(game.frame.getState().contains(pyatspi.STATE_SHOWING), "the frame is not showing")

    # The four header buttons, by role and name.
    for name in HEADER:
        button = game.wait_for(pyatspi.ROLE_PUSH_BUTTON, name)
        extents = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(extents.width > 0 and extents.height > 0, f"{name!r} has no extents: {extents}")
    print("header buttons:", ", ".join(HEADER))

    # The linked puzzle's row, read as text.
    text = poll("the linked row", game.row_text)
    check(text.startswith("4 2 7 1 equals 35"), f"the row reads {text!r}")
    print("row:", text)

    # "History" pressed through its action opens the panel with its three tabs; the board's
    # controls are gone, and the client hears of the new children and where the focus is.
    game.heard.clear()
    game.press(game.find(pyatspi.ROLE_PUSH_BUTTON, "History"))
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

    # Back to the board, where the row and the tray are.
    game.key("Escape")
    poll("the board again", lambda: game.row() is not None)
    check(game.row_text().startswith("4 2 7 1 equals 35"), "the row changed on its own")

    # Solve with the caret and the tray's operator buttons: 42 - 7 x 1 = 35.
    row = game.row()
    text = row.queryText()
    minus = game.wait_for(pyatspi.ROLE_PUSH_BUTTON, "minus")
    times = game.wait_for(pyatspi.ROLE_PUSH_BUTTON, "times")
    text.setCaretOffset(len("4 2"))  # the gap between 2 and 7
    poll("the caret between 2 and 7", lambda: game.row().queryText().caretOffset == len("4 2"))
    game.press(minus)
    poll("the minus in the row",
         lambda: game.row_text().startswith("4 2 minus 7 1 equals 35"))
    game.heard.clear()
    game.row().queryText().setCaretOffset(len("4 2 minus 7"))
    game.heard.wait("the caret moving", lambda t, n, d:
                    t == "object:text-caret-moved" and d == len("4 2 minus 7"))
    poll("the caret after 7",
         lambda: game.row().queryText().caretOffset == len("4 2 minus 7"))
    game.heard.clear()
    game.press(times)
    solved = poll("the row to read solved", lambda: "solved" in (game.row_text() or "")
                  and game.row_text())
    game.heard.wait("the row's new name", lambda t, n, d:
                    t == "object:property-change:accessible-name" and "solved" in n)
    check(solved.startswith("4 2 minus 7 times 1 equals 35"), f"the solved row reads {solved!r}")
    print("solved:", solved)
    poll("the next-puzzle button", lambda: game.find(pyatspi.ROLE_PUSH_BUTTON, "Next puzzle"))

    # The statistics panel from the menu: its figures are labels, its days buttons named in words.
    game.key("Escape")
    game.press(game.wait_for(pyatspi.ROLE_PUSH_BUTTON, "Statistics"))
    poll("the solved figure", lambda: any(n.name == "Solved: 1" for n in game.nodes()))
    today = poll("today's day button", lambda: next(
        (n for n in game.named(pyatspi.ROLE_PUSH_BUTTON) if n.endswith(", today")), None))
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
