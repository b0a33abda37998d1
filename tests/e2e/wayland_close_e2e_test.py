#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ends the real game binary under a real Wayland compositor (sway, mutter or KWin, headless) in
each state of the close table, by the compositor's close request and by SIGTERM, and checks that
it leaves with status 0 before the hang bound. Every case runs --repeats times, so that a teardown
race that hangs one exit in five cannot pass unseen. Prints one line per run with the time it
took.

  wayland_close_e2e_test.py GAME --compositor {sway|mutter|mutter-screen|kwin} [--artifacts DIR]
                            [--repeats N] [--states NAME,...] [--ways NAME,...] [--table]

Under sway the states are reached as on X11, from grim's shots of the window. mutter and KWin
give no shots of a window to play by: there the game's own Wayland traffic says when it has had
its keys and drawn, and a row flash, which needs the board to steer by, is left out; under
mutter-screen (mutter with its screen cast over PipeWire) the row flash is steered by the screen.
mutter's close request is Alt+F4 to the focused window; with a box or the dialog open the first
one closes the box, and the one that counts goes to the game window (the lines say "2 close
requests"). KWin's is its scripting interface's closeWindow() on the game window, as its title
bar's button does. Under mutter and KWin the time runs from the game window's receipt of the
request, as its protocol trace stamps it; under sway, from the request sent.

--table is for bench/wayland_close.sh: it prints the exit times' table and fails only when a run
could not be set up.
"""
import argparse
import os
import signal
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import close, steps, tools  # noqa: E402
from support.sessions import WAYLAND  # noqa: E402

REPEATS = 10  # a hang in one exit of five shows in ten runs but once in 9 (0.8^10 = 0.11)
WAYS = ("close request", "SIGTERM")


def Reachable(kind, way=None):
    """The close table's states the compositor can reach, by that way or by any."""
    return [state for state in close.STATES
            if (kind.states is None or state in kind.states)
            and (None, state) not in kind.unreachable and (way, state) not in kind.unreachable]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compositor", choices=sorted(WAYLAND), required=True)
    parser.add_argument("--repeats", type=int, default=REPEATS)
    parser.add_argument("--states", help="comma-separated states (default: all it can reach)")
    parser.add_argument("--ways", help="comma-separated ways to end it (default: all)")
    parser.add_argument("--table", action="store_true",
                        help="a benchmark: failed exits are counted, not failed")
    who = "wayland"
    args, status = steps.Prepare(who, parser, lambda args: WAYLAND[args.compositor].TOOLS,
                                 lambda args: WAYLAND[args.compositor].MODULES)
    if args is None:
        return status
    who = f"wayland-{args.compositor}"
    kind = WAYLAND[args.compositor]
    states = args.states.split(",") if args.states else Reachable(kind)
    ways = args.ways.split(",") if args.ways else list(WAYS)
    for name in states:
        if name not in Reachable(kind):
            print(f"{who}: {args.compositor} cannot reach the state '{name}'", file=sys.stderr)
            return 2
    for name in ways:
        if name not in WAYS:
            print(f"{who}: no way '{name}'", file=sys.stderr)
            return 2
    try:
        session = kind(args.artifacts)
    except tools.Unavailable as reason:
        return steps.SkipOrFail(who, str(reason))
    cases = [(way, state) for way in ways for state in states if state in Reachable(kind, way)]
    if not cases:
        print(f"{who}: {args.compositor} reaches none of those cases", file=sys.stderr)
        return 2
    return close.Run(who, session, cases, args.game, args.repeats, args.artifacts, args.table)


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
