#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ends the real game binary under a real Wayland compositor (sway or mutter, headless) in each
state of the X11 close table, by the compositor's close request and by SIGTERM, and checks that it
leaves with status 0 within half a second (a row flash first runs to its end). Every case runs
--repeats times, so that a teardown race that hangs one exit in five cannot pass unseen. Prints
one line per run and a table per case.

  wayland_close_e2e_test.py GAME --compositor {sway|mutter} [--artifacts DIR] [--repeats N]
                            [--limit S] [--states NAME,...] [--ways NAME,...] [--table]

Under sway the states are reached as on X11, from grim's shots of the window. mutter gives no
shots: there the game's own Wayland traffic says when it has had its keys and drawn, and a row
flash, which needs the board to steer by, is left out. mutter's close request is Alt+F4 to the
focused window; with a box or the dialog open the first one closes the box, and the one that is
timed goes to the game window (the lines say "2 close requests"). Under mutter the time runs from
the game window's receipt of the request, as its protocol trace stamps it; under sway, from the
request sent.

--table is for the benchmark: it prints the table and fails only when a run could not be set up.
"""
import argparse
import os
import shutil
import signal
import statistics
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from close_e2e_test import BOX_TIMEOUT_S, EXIT_LIMIT_S, STATES, Case, Exited  # noqa: E402
from support import steps, wayland  # noqa: E402
from support.flash import Flash  # noqa: E402
from support.steps import Interrupted, StepFailed  # noqa: E402
from support.wayland_player import BlindPlayer  # noqa: E402

REPEATS = 10  # a hang in one exit of five shows in ten runs but once in 9 (0.8^10 = 0.11)
HANG_S = 5  # a game still there this long after the request counts as hung


class WaylandFlash(Flash):
    def Grab(self, path):
        started = time.monotonic()
        frame = wayland.ReadPpm(self.session.ShotFile(self.player.window, path))
        frame.started, frame.ended = started, time.monotonic()
        return frame


class WaylandCase(Case):
    """The X11 close table's case, with the player the compositor allows."""

    def __init__(self, session):
        super().__init__(session)
        if isinstance(session, wayland.MutterSession):
            self.player = BlindPlayer(session)
        self.flash = WaylandFlash(session, self.player)

    def DuringAFlash(self):
        """Steers pieces until one fills a row, and returns once the flash's first bar is on
        sway's screen: the game is then asleep inside the locking tick, and what it painted
        before it slept has reached the compositor."""
        self.player.Keys("ctrl+n")
        self.flash.Start(*self.player.FillARow())
        self.flash.WaitForBar(BOX_TIMEOUT_S)

    def ExitAfter(self, how):
        sent = time.monotonic()
        self.session.closes = 1
        how(self)
        # mutter's close request watches the process, and may have reaped it already.
        exited = self.game.process.returncode is not None or Exited(self.game, HANG_S)
        ended = time.monotonic()
        if how == Case.CloseBox and isinstance(self.session, wayland.MutterSession):
            # Timed from the moment the game window received its close request, which its own
            # protocol trace stamps: a loaded mutter can pass Alt+F4 on a second late, and that
            # is no part of the game's end.
            sent = self.session.Protocol(self.game).closed_at.get(self.window,
                                                                  self.session.close_sent)
        took = ended - sent
        status = self.game.process.wait() if exited else None
        self.game.Stop()
        return status, took


WAYS = {"close request": Case.CloseBox, "SIGTERM": Case.Term}
# The states each compositor can reach.
REACHABLE = {"sway": list(STATES), "mutter": [s for s in STATES if s != "row flash"]}
# The Info dialog ignores a close request of its own (only its button closes it), and mutter's
# Alt+F4 reaches no window but the focused one.
UNREACHABLE = {("mutter", "close request", "Info dialog")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compositor", choices=sorted(wayland.SESSIONS), required=True)
    parser.add_argument("--repeats", type=int, default=REPEATS)
    parser.add_argument("--limit", type=float, default=EXIT_LIMIT_S,
                        help="seconds a run may take to exit")
    parser.add_argument("--states", help="comma-separated states (default: all it can reach)")
    parser.add_argument("--ways", help="comma-separated ways to end it (default: all)")
    parser.add_argument("--table", action="store_true",
                        help="a benchmark: slow or hung exits are counted, not failed")
    args, status = steps.Prepare("wayland-close", parser, tools=())
    if args is None:
        return status
    who = f"wayland-{args.compositor}"
    session_class = wayland.SESSIONS[args.compositor]
    missing = session_class.Missing()
    if missing:
        return steps.Unavailable(who, missing)
    states = args.states.split(",") if args.states else REACHABLE[args.compositor]
    ways = args.ways.split(",") if args.ways else list(WAYS)
    for name in states:
        if name not in REACHABLE[args.compositor]:
            print(f"{who}: {args.compositor} cannot reach the state '{name}'", file=sys.stderr)
            return 2
    try:
        session = session_class(args.artifacts)
    except wayland.Unavailable as reason:
        return steps.Unavailable(who, str(reason))

    failures, table, number = [], {}, 0
    try:
        for way in ways:
            for state in states:
                if (args.compositor, way, state) in UNREACHABLE:
                    continue
                times, hangs, bad, unset = [], 0, 0, 0
                for repeat in range(1, args.repeats + 1):
                    number += 1
                    name = f"{way} in {state}, run {repeat}"
                    case = None
                    try:
                        case = WaylandCase(session)
                        case.Launch(args.game)
                        # The X11 table's states, by name: a state this case does its own way
                        # (the flash) is its override.
                        getattr(case, STATES[state].__name__)()
                        status, took = case.ExitAfter(WAYS[way])
                    except (StepFailed, OSError) as failure:
                        print(f"{who}: FAILED {name}: {failure}", flush=True)
                        failures.append(name)
                        unset += 1
                        Keep(case, args.artifacts, who, number)
                        if case and case.game:
                            case.game.Stop()
                        continue
                    ok = status == 0 and took <= args.limit + case.ExtraTime()
                    hangs += status is None
                    bad += not ok
                    if status is not None:
                        times.append(took)
                    shown = (f"still running after {HANG_S} s" if status is None
                             else f"status {status}")
                    closes = getattr(session, "closes", 1)
                    extra = f", {closes} close requests" if way == "close request" and \
                        closes > 1 else ""
                    print(f"{who}: {'ok' if ok else 'FAILED'} {name}: {shown}, "
                          f"{took * 1000:.0f} ms{extra}", flush=True)
                    if not ok:
                        if not args.table:
                            failures.append(name)
                        Keep(case, args.artifacts, who, number)
                table[(state, way)] = (args.repeats - unset, hangs, bad, unset, times)
    except Interrupted as stop:
        print(f"{who}: {stop}", file=sys.stderr)
        return 1
    finally:
        session.Close()
    PrintTable(args.compositor, table)
    if failures:
        print(f"{who}: {len(failures)} of {number} runs failed: {', '.join(failures)}",
              file=sys.stderr)
        return 1
    return 0


def Keep(case, artifacts, who, number):
    game = case and case.game
    if game and os.path.exists(game.log):
        kept = os.path.join(artifacts, f"{who}-run-{number}-output.txt")
        shutil.copy(game.log, kept)
        print(f"{who}: the game's output is in {kept}; it ends:", flush=True)
        for line in game.Messages():
            print(f"{who}: | {line}", flush=True)


def PrintTable(compositor, table):
    """One row per case: the runs that reached the state, how many of them hung, how many
    failed (hung, slow or another status), how many never reached the state (a step failed;
    counted apart, they say nothing about the end), and the exit times of those that ended."""
    print(f"{'state':<14} {'way':<14} {'compositor':<10} {'runs':>4} {'hangs':>5} "
          f"{'failed':>6} {'not set up':>10} {'median ms':>9} {'max ms':>7}")
    for (state, way), (runs, hangs, bad, unset, times) in table.items():
        median = f"{statistics.median(times) * 1000:.0f}" if times else "-"
        longest = f"{max(times) * 1000:.0f}" if times else "-"
        print(f"{state:<14} {way:<14} {compositor:<10} {runs:>4} {hangs:>5} {bad:>6} "
              f"{unset:>10} {median:>9} {longest:>7}", flush=True)


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
