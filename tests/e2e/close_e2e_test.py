#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ends the real game binary in every state, in every way a desktop ends a program, and checks
that it leaves with status 0 (and, for a lost display, the one line that says so) before the hang
bound: a window manager's close request (WM_DELETE_WINDOW), the window destroyed from outside,
SIGTERM, SIGINT, SIGHUP, and the display going away (the server drops the game's connection, or
the server ends, also with Qt's messages switched off), in the demo, in a running game, on
Break, with each message box open, with the information dialog open and during a row flash. The
other messages a window manager sends (WM_TAKE_FOCUS, _NET_WM_PING) must not end it. Prints one
line per case with the exit status and the time it took.

  close_e2e_test.py GAME [--artifacts DIR] [--states NAME,...] [--repeats N] [--table]

--states runs the cases of those states only (ctest runs each state as a test of its own);
--table is for bench/x11_close.sh: it prints the exit times' table and fails only when a run
could not be set up. Needs Xvfb, xdotool, xwd and dbus-daemon (scripts/setup.sh installs them).
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import close, steps  # noqa: E402
from support.xorg import X11Session  # noqa: E402

# Every state with the close request; every other way in the demo, in a running game and in at
# least one box or the dialog. The Game Over box and a row flash take many pieces to reach, so
# they come once or twice.
CASES = (
    [("close request", state) for state in close.STATES]
    + [(f"{protocol}, then the close request", state)
       for protocol in ("WM_TAKE_FOCUS", "_NET_WM_PING") for state in ("demo", "running")]
    + [("window destroyed", state)
       for state in ("demo", "running", "New Game box", "Stop Game box", "Info dialog")]
    + [("SIGTERM", state) for state in ("demo", "running", "Stop Game box", "Info dialog")]
    + [("SIGINT", state) for state in ("running", "New Game box", "Info dialog")]
    + [("SIGHUP", state) for state in ("on Break", "Stop Game box", "Info dialog")]
    + [("client killed", state) for state in ("running", "Stop Game box")]
    + [("display lost", state) for state in ("running", "New Game box", "Info dialog")]
    + [("display lost with Qt's messages off", state) for state in ("running", "Info dialog")]
    + [("SIGTERM", "row flash")]
)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--states", help="comma-separated states (default: every state)")
    parser.add_argument("--ways", help="comma-separated ways to end it (default: every way)")
    parser.add_argument("--repeats", type=int, default=1)
    parser.add_argument("--table", action="store_true",
                        help="a benchmark: failed exits are counted, not failed")
    args, status = steps.Prepare("close", parser)
    if args is None:
        return status
    states = args.states.split(",") if args.states else list(close.STATES)
    ways = args.ways.split(",") if args.ways else list(close.WAYS)
    for name in states:
        if name not in close.STATES:
            print(f"close: no state '{name}'", file=sys.stderr)
            return 2
    cases = [(way, state) for way, state in CASES if state in states and way in ways]
    # One server for the cases, started again after a case that ends it.
    return close.Run("close", X11Session(args.artifacts), cases, args.game, args.repeats,
                     args.artifacts, args.table)


if __name__ == "__main__":
    sys.exit(main())
