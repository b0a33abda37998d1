#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ends the real game binary under a real Wayland compositor (sway or mutter, headless) in every
state of the X11 close test, by the compositor's close request and by SIGTERM, and checks that it
leaves with status 0 within half a second. Each case runs REPEATS times, so that a teardown race
that hangs one exit in five cannot pass unseen. Prints one line per run with the exit status and
the time to exit, and a summary per case.

  wayland_close_e2e_test.py GAME {sway|mutter} [--artifacts DIR] [--repeats N] [--limit S]
                            [--states NAME,...] [--ways NAME,...] [--table]

Under sway the window is seen in grim's shots, so every state is reached as the X11 test reaches
it. mutter gives no shots and no window list; there the game's own Wayland traffic says which
windows it has, and a state needing the screen to steer pieces (a row flash) is left out.
mutter's close request is Alt+F4, which reaches the focused window: with a box or the dialog open,
that is the box, so there the keys go on until the game window itself is asked to close.

--table prints the benchmark's summary instead of failing on a slow or hung exit.
"""
import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from close_e2e_test import BOX_TIMEOUT_S, EXIT_LIMIT_S, STATES, CloseRun  # noqa: E402
from game_e2e_test import (  # noqa: E402
    POLL_TIMEOUT_S, START_TIMEOUT_S, FindPlayfield, Interrupted, Screen, Shot, StepFailed, Stop)
from support import wayland  # noqa: E402

REPEATS = 10  # a hang in one exit of five passes ten runs unseen once in 9 (0.8^10 = 0.11)
WAYS = ("close request", "SIGTERM")
GAME_TITLE = "Quenda Stapelo"
# The states mutter can reach without shots of the window.
MUTTER_STATES = ("demo", "running", "on Break", "New Game box", "Stop Game box",
                 "Game Over box", "Info dialog")


def Matches(pattern, title):
    import re
    return re.search(pattern, title) is not None


class PpmShot(Shot):
    """A grim shot, with the times it was taken between (for the row flash's frames)."""

    def __init__(self, path, started=None, ended=None):  # noqa: super not called on purpose
        self.width, self.height, self.rows = wayland.ReadPpm(path)
        self.started, self.ended = started, ended


class SwayScreen(Screen):
    def __init__(self, run):
        super().__init__(None, None, run.artifacts, run.tmp)
        self.run = run
        self.dump = os.path.join(run.tmp, "window.ppm")

    def Take(self):
        self.last = PpmShot(self.run.compositor.Shot(self.run.rect, self.dump))
        # A window that has just been mapped may not have drawn its first frame yet.
        deadline = time.monotonic() + POLL_TIMEOUT_S
        while self.box is None:
            self.box = FindPlayfield(self.last)
            if self.box is not None:
                self.background = self.Drawing(self.last, 1, 1)
            elif time.monotonic() > deadline:
                raise StepFailed("no 85x160 playfield box found in the game window "
                                 f"({self.last.width}x{self.last.height})")
            else:
                self.run.CheckGameAlive()
                time.sleep(0.02)
                self.last = PpmShot(self.run.compositor.Shot(self.run.rect, self.dump))
        return self.last


class WaylandCloseRun(CloseRun):
    """The X11 close test's run, with the compositor in place of the X server: the states are
    the X11 test's own; starting, keys, windows and shots go through the compositor."""

    def __init__(self, game, artifacts, which):
        super().__init__(game, artifacts)
        self.which = which
        self.compositor = None
        self.protocol = None

    # --- processes ---------------------------------------------------------------------------

    def Launch(self):
        if self.compositor is None:
            os.chmod(self.tmp, 0o711)  # the compositor's user passes through to its own folder
            folder = tempfile.mkdtemp(prefix=f"{self.which}-", dir=self.tmp)
            self.compositor = (wayland.Sway(folder) if self.which == "sway"
                               else wayland.Mutter(folder))
            self.compositor.Start()
        self.box = None
        log = self.Log(self.game_log)
        self.game = self.compositor.StartGame(self.game_path, log)
        if self.which == "mutter":
            self.protocol = wayland.ProtocolLog(self.game_log)
        self.WaitFor(f"the window '{GAME_TITLE}'",
                     lambda: GAME_TITLE in self.Titles(), START_TIMEOUT_S)
        if self.which == "sway":
            self.rect = next(rect for title, rect in self.compositor.Windows(self.game.pid)
                             if title == GAME_TITLE)
            self.screen = SwayScreen(self)
            self.screen.Take()
        else:
            self.screen = None
            self.FocusUnderMutter()

    def FocusUnderMutter(self):
        # mutter hands the keyboard to a new window with the first input event: a lone Shift
        # brings the focus without a key the game acts on.
        self.compositor.Keys(["shift"], 0)
        self.WaitFor("the keyboard focus", lambda: self.protocol.Update().focused, POLL_TIMEOUT_S)

    def WaitFor(self, what, test, timeout):
        deadline = time.monotonic() + timeout
        while not test():
            self.CheckGameAlive()
            if time.monotonic() > deadline:
                raise StepFailed(f"no {what} within {timeout} s")
            time.sleep(0.02)

    def Titles(self):
        if self.which == "sway":
            return [title for title, _ in self.compositor.Windows(self.game.pid)]
        return self.protocol.Titles()

    def FindWindows(self, title):
        return [t for t in self.Titles() if Matches(title, t)]

    FindVisibleWindows = FindWindows  # a hidden window is no toplevel on Wayland

    def Keys(self, *keys, delay_ms=15):
        self.CheckGameAlive()
        before = self.protocol.Update().keys if self.protocol else 0
        self.compositor.Keys(keys, delay_ms)
        if self.protocol:
            # No shots here: the state has been reached once the game has had every key (a
            # chord such as ctrl+n is two presses).
            presses = sum(len(key.split("+")) for key in keys)
            self.WaitFor(f"the game receiving {' '.join(keys)}",
                         lambda: self.protocol.Update().keys >= before + presses,
                         POLL_TIMEOUT_S)

    def Grab(self, path):
        started = time.monotonic()
        self.compositor.Shot(self.rect, path + ".ppm")
        return PpmShot(path + ".ppm", started, time.monotonic())

    def Close(self):
        super().Close()
        if self.compositor is not None:
            self.compositor.Stop()

    # --- the states mutter reaches blind -----------------------------------------------------

    def Poll(self, what, test, timeout=POLL_TIMEOUT_S):
        if self.screen is not None:
            return super().Poll(what, test, timeout)
        # Without shots the keys that lead to the state have been received (Keys waits for
        # that); a new frame after them says they have been handled.
        commits = self.protocol.Update().commits
        self.WaitFor(f"a frame after the keys, for {what}",
                     lambda: self.protocol.Update().commits > commits, timeout)
        return True

    def NewGameShowsFirstPiece(self):
        if self.screen is not None:
            return super().NewGameShowsFirstPiece()
        self.Keys("ctrl+n")
        self.Poll("the new game", None)

    def DroppedPiecesEndTheGame(self):
        if self.screen is not None:
            return super().DroppedPiecesEndTheGame()
        # Every piece dropped where it spawns: the pile soon reaches the spawn rows.
        deadline = time.monotonic() + 60
        while not self.FindWindows("^Game Over$"):
            if time.monotonic() > deadline:
                raise StepFailed("no 'Game Over' box within 60 s of drops")
            self.compositor.Keys(["Down"] * 8, 4)

    # --- the ways to end it -------------------------------------------------------------------

    def CloseRequest(self):
        if self.which == "sway":
            self.compositor.RequestClose(f"^{GAME_TITLE}$")
            return
        # Alt+F4 reaches the focused window: an open box or dialog closes first, and the next
        # Alt+F4, once the game window has the focus again, is the one that is timed.
        while True:
            boxes = self.Titles() != [GAME_TITLE]
            self.sent = time.monotonic()
            self.compositor.RequestClose(None)
            if not boxes or self.closes_sent == 3:
                return
            self.closes_sent += 1
            self.WaitFor("the game window alone and focused after Alt+F4 on a box",
                         lambda: self.Titles() == [GAME_TITLE] and self.protocol.focused,
                         BOX_TIMEOUT_S)

    def Term(self):
        self.game.send_signal(signal.SIGTERM)

    def ExitAfter(self, how):
        exited = os.pidfd_open(self.game.pid)
        try:
            self.sent = time.monotonic()
            self.closes_sent = 1
            how(self)
            readable, _, _ = select.select([exited], [], [], 5)
            took = time.monotonic() - self.sent
        finally:
            os.close(exited)
        status = self.game.wait() if readable else None
        Stop(self.game)
        return status, took


RUN_WAYS = {"close request": WaylandCloseRun.CloseRequest, "SIGTERM": WaylandCloseRun.Term}


def Missing(which):
    if which == "sway":
        return wayland.MissingTools(wayland.SWAY_TOOLS)
    return wayland.MissingTools(wayland.MUTTER_TOOLS, ("dbus",))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("compositor", choices=("sway", "mutter"))
    parser.add_argument("--artifacts", default=os.getcwd())
    parser.add_argument("--repeats", type=int, default=REPEATS)
    parser.add_argument("--limit", type=float, default=EXIT_LIMIT_S)
    parser.add_argument("--states", help="comma-separated states (default: all it can reach)")
    parser.add_argument("--ways", help="comma-separated ways to end it (default: both)")
    parser.add_argument("--table", action="store_true",
                        help="print the summary table, status 0 unless a run could not be set up")
    args = parser.parse_args()
    who = f"wayland-{args.compositor}"
    required = bool(os.environ.get("QUENDA_REQUIRE_DISPLAY_TESTS"))
    missing = Missing(args.compositor)
    if missing:
        print(f"{who}: {missing} is missing; scripts/setup.sh installs it", file=sys.stderr)
        return 1 if required else wayland.SKIPPED
    if not os.access(args.game, os.X_OK):
        print(f"{who}: no game binary at {args.game}", file=sys.stderr)
        return 1
    os.makedirs(args.artifacts, exist_ok=True)

    def OnSignal(number, _frame):
        raise Interrupted(f"stopped by signal {number}")
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, OnSignal)

    reachable = STATES if args.compositor == "sway" else MUTTER_STATES
    states = args.states.split(",") if args.states else list(reachable)
    ways = args.ways.split(",") if args.ways else list(WAYS)
    for name in states:
        if name not in reachable:
            print(f"{who}: cannot reach the state '{name}' here", file=sys.stderr)
            return 2
    try:
        run = WaylandCloseRun(os.path.abspath(args.game), args.artifacts, args.compositor)
    except wayland.CannotRunHere as reason:
        print(f"{who}: {reason}", file=sys.stderr)
        return 1 if required else wayland.SKIPPED

    failures, results = [], {}
    number = 0
    try:
        for way in ways:
            for state in states:
                times, hangs, bad = [], 0, 0
                for repeat in range(1, args.repeats + 1):
                    number += 1
                    name = f"{way} in {state} ({args.compositor}, run {repeat})"
                    run.game_log = os.path.join(run.tmp, f"game-{number}.txt")
                    try:
                        run.Launch()
                        STATES[state](run)
                        status, took = run.ExitAfter(RUN_WAYS[way])
                    except (StepFailed, wayland.CompositorFailed, subprocess.SubprocessError,
                            OSError) as failure:
                        print(f"{who}: FAILED {name}: {failure}", flush=True)
                        Stop(run.game)
                        failures.append(name)
                        Keep(run, args.artifacts, who, number)
                        continue
                    limit = args.limit + run.ExtraTime(state)
                    ok = status == 0 and took <= limit
                    hangs += status is None
                    bad += not ok
                    if status is not None:
                        times.append(took)
                    shown = "still running after 5 s" if status is None else f"status {status}"
                    closes = (f", {run.closes_sent} close requests" if run.closes_sent > 1
                              and way == "close request" else "")
                    print(f"{who}: {'ok' if ok else 'FAILED'} {name}: {shown}, "
                          f"{took * 1000:.0f} ms{closes}", flush=True)
                    if not ok:
                        failures.append(name)
                        Keep(run, args.artifacts, who, number)
                results[(state, way)] = (args.repeats, hangs, bad, times)
    except (Interrupted, wayland.CompositorFailed) as stop:
        print(f"{who}: {stop}", file=sys.stderr)
        return 1
    finally:
        run.Close()
    PrintTable(args.compositor, results)
    if failures and not args.table:
        print(f"{who}: {len(failures)} of {number} runs failed", file=sys.stderr)
        return 1
    return 0


def Keep(run, artifacts, who, number):
    if os.path.exists(run.game_log):
        kept = os.path.join(artifacts, f"{who}-run-{number}-output.txt")
        shutil.copy(run.game_log, kept)
        print(f"{who}: the game's output is in {kept}", flush=True)


def PrintTable(compositor, results):
    print(f"{'state':<15} {'way':<14} {'compositor':<10} {'runs':>5} {'hangs':>5} "
          f"{'slow/bad':>8} {'median ms':>9} {'max ms':>7}")
    for (state, way), (runs, hangs, bad, times) in results.items():
        median = f"{statistics.median(times) * 1000:.0f}" if times else "-"
        longest = f"{max(times) * 1000:.0f}" if times else "-"
        print(f"{state:<15} {way:<14} {compositor:<10} {runs:>5} {hangs:>5} {bad:>8} "
              f"{median:>9} {longest:>7}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
