#!/usr/bin/python3
"""What a blind player hears: Debian's own screen reader, Orca, reads the running game while real
keys play it, and every key is checked against what Orca says next.

Orca runs with no speech synthesiser: its debug log records each utterance it would speak as a
"SPEECH OUTPUT: '…'" line, and that log is the record this test reads. Runs inside a private
session bus with DISPLAY on a private X server (tests/a11y/run.sh sets that up); TALLYROW names
the program. Every wait reads the log until a deadline; nothing is timed by sleeping.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

LINK = "https://tallyrow.github.io/#NDI3MT0zNX40Mg"  # 4 2 7 1 = 35, to beat in 0:42
START = 90.0  # seconds for Orca and the game to come up on a loaded machine
DEADLINE = 20.0  # seconds for what a key makes Orca say


class Failure(Exception):
    pass


def session_bus_has(name):
    out = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
        capture_output=True, text=True, timeout=10)
    return "boolean true" in out.stdout


def wait_until(what, probe, timeout):
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


# "SPEECH OUTPUT: 'what is said'", then the voice and its settings: "{'established': False}".
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=[\w-]+)? ?(?:\{[^{}]*\})?\s*$")


class Orca:
    """Orca on the session's accessibility bus, its speech read from its debug log."""

    def __init__(self, work):
        prefs = os.path.join(work, "orca")
        os.makedirs(prefs)
        # No synthesiser (an empty speech factory), so nothing is sent to a sound card, and no
        # echo of the keys typed: what is heard is what the game makes Orca say.
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": {"speechServerFactory": "", "enableKeyEcho": False},
                       "pronunciations": {}, "keybindings": {},
                       "profiles": {"default": {"profile": ["Default", "default"]}}}, f)
        # Orca's own hook for a user's code, run as it loads the settings: its debug log is
        # written a block at a time, and here it is the record read while Orca speaks.
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as f:
            f.write("from orca import debug\n"
                    "if debug.debugFile:\n"
                    "    debug.debugFile.reconfigure(line_buffering=True)\n")
        self.log = os.path.join(work, "orca.log")
        self.output = open(os.path.join(work, "orca.out"), "w")
        self.process = subprocess.Popen(["orca", "--user-prefs", prefs, "--debug-file", self.log],
                                        stdout=self.output, stderr=subprocess.STDOUT)
        self.seen = 0  # utterances already looked at

    def said(self):
        """Every utterance so far, in order, without the full stop Orca ends a pause with."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return [m.group(1).removesuffix(".") for m in map(SPOKEN.search, f) if m]
        except FileNotFoundError:
            return []

    def own_words(self):
        """What Orca printed itself: why it would not start (another Orca of this user runs)."""
        self.output.flush()
        with open(self.output.name, encoding="utf-8", errors="replace") as f:
            return f.read().strip() or "(it printed nothing)"

    def mark(self):
        self.seen = len(self.said())

    def wait_for(self, what, pattern, timeout=DEADLINE):
        """Waits for an utterance since the mark that matches `pattern`, and returns it."""
        return self.wait_for_all(what, [pattern], timeout)[0]

    def wait_for_all(self, what, patterns, timeout=DEADLINE):
        """Waits until each pattern matches an utterance since the mark, and returns them."""
        wanted = [re.compile(p) for p in patterns]

        def probe():
            if self.process.poll() is not None:
                raise Failure(f"Orca ended with status {self.process.returncode}: "
                              f"{self.own_words()}")
            heard = self.said()[self.seen:]
            found = [next((s for s in heard if w.search(s)), None) for w in wanted]
            return found if all(f is not None for f in found) else None
        try:
            return wait_until(what, probe, timeout)
        except Failure as failure:
            if self.process.poll() is not None:
                raise failure
            heard = self.said()[self.seen:]
            raise Failure(f"Orca did not say {what} ({patterns!r}); it said {heard}")

    def wait_for_log(self, what, text, timeout):
        """Waits for a line of the debug log that holds `text`."""
        def probe():
            try:
                with open(self.log, encoding="utf-8", errors="replace") as f:
                    return any(text in line for line in f)
            except FileNotFoundError:
                return False
        wait_until(what, probe, timeout)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.output.close()


def activate(orca, window):
    """The window takes the keyboard focus, and Orca reads its focused row. Without a window
    manager the window is active from the moment it shows, perhaps before the game's
    accessibility bridge hears that Orca listens: then the focus goes to the root window and back
    until Orca has read the row. What it said since the game started counts."""
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True,
                          timeout=DEADLINE).stdout
    root = re.search(r"Window id: (0x[0-9a-f]+)", info)
    for attempt in range(5):
        try:
            return orca.wait_for("the game's row", r"4 2 7 1 equals 35", DEADLINE / 2)
        except Failure:
            if attempt == 4:
                raise
        if root:
            subprocess.run(["xdotool", "windowfocus", root.group(1)], check=False,
                           timeout=DEADLINE)
        keys(window)


def keys(window, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=DEADLINE)
    if names:
        subprocess.run(["xdotool", "key", "--delay", "30", *names], check=True, timeout=DEADLINE)


# The game played by keys, as a table: the keys, what they do, what Orca must say (each pattern
# matches one utterance since the keys, in any order) and what it must not say (no utterance
# since the keys matches, by the time all it must say was said).
ROW = r"(\d )+\d equals (minus )?\d+"
# Signs that only set words apart on the screen, named aloud.
SIGN_WORDS = r"middle dot|en dash|left paren|right paren"
PLAY = [
    # The caret goes to the gap between 2 and 7, and "-" puts a minus there.
    (["Right", "Right"], "the block after the caret", [r"^7$"], []),
    (["minus"], "the minus placed", [r"^minus between 2 and 7$"], [r"makes"]),
    # Undo and redo: the move, then the row as it now stands; "undo" and the row said once (Orca
    # says both of itself when told of an undo's text change).
    (["ctrl+z"], "what the undo took back and the row now",
     [r"^Undo: minus between 2 and 7, now 4 2 7 1$"], [r"(?i)^undo$", r"^" + ROW + "$"]),
    (["ctrl+y"], "what the redo made again and the row now",
     [r"^Redo: minus between 2 and 7, now 4 2 minus 7 1$"], [r"(?i)^redo$", r"^" + ROW + "$"]),
    # The caret before an operator: Orca reads the character there, and the operator's word is
    # one sign it names ("−", said "minus"), not the first letter of the word.
    (["Left"], "the operator after the caret", ["^\u2212$"], []),
    # After the last block the caret stands before the equals sign, not on a space.
    (["End"], "the equals sign after the row", [r"^=$"], []),
    (["Left"], "the caret on the 1", [r"^1$"], []),
    # A block moved with Shift: the move and the row, no character the caret passed.
    (["shift+Left"], "the 1 moved", [r"^1 moved: 4 2 minus 1 7$"], [r"^(space)?$"]),
    (["ctrl+z"], "the move taken back", [r"^Undo: 1 moved, now 4 2 minus 7 1$"],
     [r"(?i)^undo$"]),
    # From the row, Shift+Tab reaches the tray's last operator; Left goes along the tray.
    (["shift+Tab"], "the focused tray button", [r"^minus push button"], []),
    (["Left", "Left", "Left"], "the first tray button", [r"^times push button"], []),
    (["Return"], "the times placed, the solve and the result against the time to beat",
     [r"^times between 7 and 1, solved in 0:\d\d, faster than 0:42$"], []),
    (["n"], "the next puzzle", [r"^" + ROW + "$"], []),
    (["ctrl+n"], "the skip, the lost streak and the puzzle after it",
     [r"^skipped, streak lost, " + ROW + "$"], []),
    (["s"], "the copy notice", [r"^Link copied$"], []),
    # Every panel is named as it opens, every time: the focus it left stays readable to Orca.
    # A reader names no panel for a page tab, so the game says it first.
    (["h"], "the history panel by name and its focused tab",
     [r"^History( panel)?$", r"All.*page tab"], []),
    (["Escape"], "the board's row again", [ROW], []),
    (["h"], "the history panel again by name", [r"^History( panel)?$", r"All.*page tab"], []),
    # The focus comes back into the board: Orca names the panel it enters.
    (["Escape"], "the board's name", [r"^Board panel$"], []),
    # Help opens over the board: its panel by name, its focused Close button; Escape goes back.
    (["question"], "the help panel by name and its focused button",
     [r"^How to play panel", r"^Close push button"], []),
    (["Escape"], "the board it opened from", [ROW], []),
    # The statistics panel by name, then its figures, each with its group, the two best
    # streaks apart; no sign named aloud.
    (["t"], "the statistics panel by name and its figures",
     [r"^Statistics panel", r"Daily puzzles, Played: \d+", r"Daily puzzles, Best streak: \d+",
      r"All puzzles, Best streak: \d+"], [SIGN_WORDS]),
    (["Escape"], "the board again", [ROW], []),
    # A button says its key: from the row, the fourth Tab is on the skip button.
    (["Tab"] * 4, "the skip button and its key", [r"^Skip puzzle push button.*Ctrl\+N"], []),
    (["Escape"], "the menu", [r"^Play push button"], []),
    # From the menu's first button, Down reaches Settings; in the panel the focus starts on the
    # first operator, and five Tabs (the four operators, "Fewer digits") reach "More digits".
    (["Down"], "the Settings button", [r"^Settings push button"], []),
    (["Return"], "the settings panel", [r"^Settings panel"],
     [r"no smallest answer", r"no largest answer", SIGN_WORDS]),
    (["Tab"] * 5, "the More digits button", [r"^More digits push button"], []),
    # A step keeps the focus where it was pressed, also at its limit: only the value is said.
    (["Return"], "the new number of digits", [r"^5 digits$"], [r"Fewer digits"]),
]


def play(orca, window, table, focus_from=None):
    for step, (names, what, must, must_not) in enumerate(table):
        orca.mark()
        keys(window, *names)
        heard = orca.wait_for_all(what, must)
        if step == 0 and focus_from is not None:
            # Whatever the window's first focus made Orca say is in the log by now; the note
            # after it may come as the first key is pressed.
            check_first_read(orca.said()[focus_from:])
        since = orca.said()[orca.seen:]
        for pattern in must_not:
            wrong = [s for s in since if re.search(pattern, s)]
            if wrong:
                raise Failure(f"after {' '.join(names)} Orca said {wrong!r}, which matches "
                              f"{pattern!r}; it said {since}")
        shown = []
        for said in dict.fromkeys(heard):  # an utterance that several patterns match, once
            if said in SIGN_NAMES:
                if spoken_name(said) != SIGN_NAMES[said]:
                    raise Failure(f"Orca names {said!r} {spoken_name(said)!r}, "
                                  f"not {SIGN_NAMES[said]!r}")
                said += f" (said {spoken_name(said)!r})"
            shown.append(said)
        print(f"{' '.join(names)[:16]:>16}: {' | '.join(shown)}")


def tab_until(orca, window, what, pattern, most=40):
    """Tab until Orca names the control `pattern` matches: where it is in the Tab order is the
    panel's own affair."""
    wanted = re.compile(pattern)
    for _ in range(most):
        orca.mark()
        keys(window, "Tab")
        try:
            heard = orca.wait_for("the next control", r"push button|check box|radio button|"
                                  r"page tab|list item|" + ROW, DEADLINE / 4)
        except Failure:
            continue
        if wanted.search(heard):
            print(f"{'Tab…':>16}: {heard}")
            return heard
    raise Failure(f"no Tab reached {what} ({pattern!r})")


# A character read alone is spoken by its name: the signs the row's words are read as.
SIGN_NAMES = {"\u2212": "minus", "=": "equals"}


def spoken_name(character):
    """What Orca's voice says for a character read alone, as its speech server asks Orca."""
    from orca import chnames
    return chnames.getCharacterName(character)


def check_first_read(heard):
    """The row as Orca reads it when the window comes to the front: once, with the line under it
    once (tied to the row, so said with it and not again as a loose text of the board); on a
    first start, then once how to learn the game."""
    notes = [s for s in heard if s == "F1 explains how to play"]
    if len(notes) != 1:
        raise Failure(f"Orca said {len(notes)} times how to learn the game: {heard}")
    last = max((i for i, s in enumerate(heard) if "4 2 7 1 equals 35" in s), default=None)
    if last is None:
        raise Failure(f"Orca did not read the row; it said {heard}")
    read = heard[max(last - 1, 0):]
    rows = [s for s in read if "4 2 7 1 equals 35" in s]
    lines = [s for s in read if "time to beat 0:42" in s]
    if len(rows) != 1 or len(lines) != 1:
        raise Failure(f"Orca read the row {len(rows)} times and its line {len(lines)} times: "
                      f"{read}")
    print(f"{'(focus)':>16}: {', '.join(read[:read.index(rows[0]) + 1])}, {notes[0]}")


def run(orca, window, focus_from):
    play(orca, window, PLAY, focus_from)
    # The running total on: Tab to its switch, turn it on, back to the board.
    tab_until(orca, window, "the running total's switch", r"^Running total check box")
    play(orca, window, [
        (["space"], "the switch on", [r"checked"], [r"not checked"]),
        # The settings replaced the puzzle under the menu: that is said as the panel closes.
        (["Escape"], "the menu after the settings and the new puzzle",
         [r"^Settings push button", r"^New puzzle on the board: " + ROW + "$"], []),
        (["Escape"], "the board", [r"^Board panel$"], []),
    ])
    tab_until(orca, window, "the row", ROW)
    play(orca, window, [
        (["Home", "Right"], "the caret after the first block", [r"^\d$"], []),
        (["plus"], "the plus placed and what the row makes now",
         [r"^plus between \d and \d, makes (minus )?[\d.…]+$"], []),
    ])
    # The calendar: a month change is said at once, and Left and Right go on across weeks and
    # months. The timings are printed, not asserted: speed is the benchmark's to judge.
    play(orca, window, [(["t"], "the statistics panel", [r"^Statistics panel"], [])])
    tab_until(orca, window, "a day of the calendar", r"^\w+ \d+ \w+: .*push button")
    day = r"^\w+ \d+ \w+: .*push button"
    for names, what, pattern in [(["Prior"], "a day of the month before", day),
                                 (["Next"], "a day of the month after", day)]:
        orca.mark()
        began = time.monotonic()
        keys(window, *names)
        heard = orca.wait_for(what, pattern)
        print(f"{' '.join(names):>16}: {heard} ({time.monotonic() - began:.2f} s)")
    # The page keys keep the date, the 1st where the focus was: Left crosses into the month
    # before, Right back, and on from a Sunday into the next week.
    play(orca, window, [
        (["Left"], "the month before's last day", [r"^\w+ (28|29|30|31) \w+: "], []),
        (["Right"], "the first again", [r"^\w+ 1 \w+: "], []),
    ])
    for _ in range(7):
        orca.mark()
        keys(window, "Right")
        if orca.wait_for("the next day", day).startswith("Sunday"):
            break
    play(orca, window, [(["Right"], "the Monday after the Sunday", [r"^Monday \d+ \w+: "], [])])


def main():
    game_path = os.environ["TALLYROW"]
    work = tempfile.mkdtemp(prefix="orca-", dir=os.environ.get("XDG_RUNTIME_DIR"))
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    orca = None
    game = None
    try:
        wait_until("the accessibility bus", lambda: session_bus_has("org.a11y.Bus"), START)
        orca = Orca(work)
        orca.wait_for("that it is on", r"^Screen reader on$", START)
        orca.mark()
        focus_from = orca.seen
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        game = subprocess.Popen([game_path, LINK], env=env)
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(game.pid)],
            check=True, capture_output=True, text=True, timeout=START).stdout.split()[0]
        orca.wait_for_log("the game on the accessibility bus", "[application | Tallyrow]", START)
        activate(orca, window)
        run(orca, window, focus_from)
        print("orca test passed")
        return 0
    except (Failure, subprocess.SubprocessError) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        if game is not None and game.poll() is not None:
            print(f"the game had ended with status {game.returncode}", file=sys.stderr)
        return 1
    finally:
        if game is not None:
            game.terminate()
            try:
                game.wait(timeout=10)
            except subprocess.TimeoutExpired:
                game.kill()
        if orca is not None:
            orca.stop()
            # ORCA_LOG_COPY names a file to keep Orca's whole log in, for a look at what it did.
            if os.environ.get("ORCA_LOG_COPY"):
                subprocess.run(["cp", orca.log, os.environ["ORCA_LOG_COPY"]], check=False)
        launcher.terminate()
        launcher.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
