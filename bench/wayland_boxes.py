#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How often the game survives a box answered under a Wayland compositor: one game after another
in headless mutter, each asked "New Game" over and over, the box answered at once with Escape or
closed with Alt+F4, until ROUNDS boxes have gone. Prints the answers and the games that ended on
their own, with the last lines each printed. A box that leaves the screen while the compositor's
answer to its last frame arrives is what this counts; taskset -c 0,1 in front makes the machine
as busy as a small CI runner.

  bench/wayland_boxes.py GAME [--rounds N] [--way escape|close]

Needs mutter and the system Python's D-Bus bindings (scripts/setup.sh --test installs them).
"""
import argparse
import os
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from support import wayland  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402
from support.wayland_player import BlindPlayer  # noqa: E402

WAIT_S = 5
POLL_S = 0.005


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--rounds", type=int, default=1000)
    parser.add_argument("--way", choices=("escape", "close"), default="escape")
    args = parser.parse_args()
    missing = wayland.MutterSession.Missing()
    if missing:
        print(f"wayland_boxes: {missing}", file=sys.stderr)
        return 2
    session = wayland.MutterSession(tempfile.mkdtemp(prefix="quenda-boxes-"))
    session.Start()
    answered, ended = 0, []
    try:
        while answered < args.rounds:
            player = BlindPlayer(session)
            game = player.Launch(args.game)
            try:
                player.NewGame()
                while answered < args.rounds:
                    player.Keys("ctrl+n")
                    box = player.WaitForBox("^New Game$")
                    session.Keys("Escape" if args.way == "escape" else "alt+F4", delay_ms=0)
                    WaitUntil("the box to go", lambda: box not in session.Protocol(game).toplevels,
                              WAIT_S, poll_s=POLL_S, alive=game.CheckAlive)
                    answered += 1
                    WaitUntil("the keyboard back in the game window",
                              lambda: session.Protocol(game).focus == player.window, WAIT_S,
                              poll_s=POLL_S, alive=game.CheckAlive)
            except StepFailed as failure:
                status = game.process.poll()
                if status is None:
                    raise
                answered += 1
                ended.append((answered, status, game.Messages(3)))
                print(f"wayland_boxes: box {answered}: {failure}", flush=True)
            finally:
                game.Stop()
    finally:
        session.Close()
    print(f"{args.way}: {answered} boxes answered, {len(ended)} games ended on their own")
    for number, status, lines in ended:
        print(f"  box {number}: status {status}: " + " | ".join(lines))
    return 1 if ended else 0


if __name__ == "__main__":
    sys.exit(main())
