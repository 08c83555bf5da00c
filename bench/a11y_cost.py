#!/usr/bin/python3
"""What the accessibility tree costs while a screen reader listens (bench/a11y_cost.sh runs this
inside a private session bus, with DISPLAY on a private X server).

Opens and closes a panel (PANEL: history, key H, or statistics, key T; Escape closes) CYCLES
times, with or without a client. MODE says which client, each adding one part of what a screen
reader costs the game:
  quiet   nobody listens on the accessibility bus
  keys    a client listens only for an event the game never raises: Qt's bridge then asks the
          registry about every key press and release, holding the key until it answers, but
          sends no events
  events  a client listens for the events a screen reader hears, and reads nothing of them
  listen  as events, and reads each event's source name and role
  reader  as events, and reads of each source what a screen reader asks for: its name, role,
          states, description, parent, index in its parent and relations, and for a text the
          character at its caret
For each opening and closing it reports:
  game CPU  the game's threads' time on a CPU (/proc/PID/task/*/schedstat), from the key on
  idle      for a client, from the key to the last event it heard
and, for the listening client, how long it takes to walk the open panel's whole tree reading
each object's name and role.
"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

QUIET = 1.0  # seconds without an event that count as idle again
SETTLE = 1.5  # seconds the game is given after a key when nobody listens
MODES = {"quiet": "no client", "keys": "keys only", "events": "events unread",
         "listen": "listening client", "reader": "reader client"}
PANELS = {"history": "h", "statistics": "t"}
NEVER = ["object:bounds-changed"]  # Qt's bridge raises none
TYPES = ["focus:", "object:state-changed", "object:property-change", "object:children-changed",
         "object:text-caret-moved", "object:text-changed", "object:selection-changed"]


def dispatch():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def cpu_seconds(pid):
    """Time on a CPU of all the game's threads, in nanoseconds from the scheduler."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:  # a thread that just ended
            pass
    return total / 1e9


class Listener:
    def __init__(self, mode):
        self.last = None
        self.count = 0
        self.reads = mode in ("listen", "reader")
        self.reader = mode == "reader"
        pyatspi.Registry.registerEventListener(self.heard, *(NEVER if mode == "keys" else TYPES))

    def heard(self, event):
        if self.reads:
            try:
                source = event.source
                if source is not None:
                    _ = (source.name, source.getRole())
                    if self.reader:
                        read_like_a_reader(source)
            except GLib.Error:
                pass
        self.count += 1
        self.last = time.monotonic()


def read_like_a_reader(source):
    """What a screen reader asks of an object an event comes from, besides its name and role."""
    _ = (source.getState().getStates(), source.description, source.parent,
         source.getIndexInParent(), source.getRelationSet())
    try:
        text = source.queryText()
    except NotImplementedError:
        return
    offset = text.caretOffset
    _ = text.getTextAtOffset(max(offset, 0), pyatspi.TEXT_BOUNDARY_CHAR)


def walk(frame):
    """Reads every object below `frame`, its name and role; returns how many there were."""
    count = 0
    for child in frame:
        if child is not None:
            _ = (child.name, child.getRole())
            count += 1 + walk(child)
    return count


def find_frame(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return next(c for c in app if c is not None and c.getRole() == pyatspi.ROLE_FRAME)
    return None


def key(window, name):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    subprocess.run(["xdotool", "key", name], check=True)


def wait_quiet(listener):
    """Reads events until none came for QUIET seconds; returns when the last one came."""
    while True:
        dispatch()
        if listener.last is not None and time.monotonic() - listener.last > QUIET:
            return listener.last
        time.sleep(0.005)


def main():
    game, cycles, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    panel = sys.argv[4] if len(sys.argv) > 4 else "history"
    if mode not in MODES:
        sys.exit(f"a11y_cost: no mode {mode!r} (one of {', '.join(MODES)})")
    if panel not in PANELS:
        sys.exit(f"a11y_cost: no panel {panel!r} (one of {', '.join(PANELS)})")
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(1.0)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([game], env=env)
    try:
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(process.pid)], check=True, capture_output=True,
                                text=True, timeout=30).stdout.split()[0]
        listener = Listener(mode) if mode != "quiet" else None
        time.sleep(2.0)
        key(window, "Escape")  # from the menu to the board
        time.sleep(SETTLE)
        rows = []
        for _ in range(cycles):
            for name, what in ((PANELS[panel], "open"), ("Escape", "close")):
                if listener:
                    dispatch()
                    listener.last = None
                    listener.count = 0
                cpu = cpu_seconds(process.pid)
                start = time.monotonic()
                key(window, name)
                if listener:
                    listener.last = time.monotonic()
                    last = wait_quiet(listener)
                    rows.append((what, cpu_seconds(process.pid) - cpu, last - start,
                                 listener.count))
                else:
                    time.sleep(SETTLE)
                    rows.append((what, cpu_seconds(process.pid) - cpu, None, 0))
        walked = ""
        if mode == "listen":
            key(window, PANELS[panel])
            wait_quiet(listener)
            frame = find_frame(process.pid)
            start = time.monotonic()
            objects = walk(frame)
            walked = (f"listening client walks the open {panel}'s tree: {objects} objects in "
                      f"{(time.monotonic() - start) * 1000:.0f} ms")
        for what in ("open", "close"):
            mine = [r for r in rows if r[0] == what]
            cpu = sorted(r[1] * 1000 for r in mine)
            line = (f"{panel:10} {MODES[mode]:16} {what:5} game CPU ms: mean {sum(cpu) / len(cpu):.1f} "
                    f"median {cpu[len(cpu) // 2]:.1f} max {cpu[-1]:.1f}")
            if listener:
                idle = sorted(r[2] * 1000 for r in mine)
                events = sorted(r[3] for r in mine)
                line += (f"; client idle after ms: median {idle[len(idle) // 2]:.0f} max "
                         f"{idle[-1]:.0f}; events median {events[len(events) // 2]}")
            print(line)
        if walked:
            print(walked)
    finally:
        process.terminate()
        process.wait(timeout=10)
        launcher.terminate()
        launcher.wait(timeout=10)


if __name__ == "__main__":
    main()
