#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Looks at the game under sway, as a player would: plays the X11 game test's steps on sway
(the demo, Ctrl+N, Break, Left and Right to the walls, a game to its end and back, the demo after
the Info dialog), measures how fast the first demo drop falls, and saves a shot of the window at
each scale asked.

  wayland_look.py GAME [--shots DIR] [--scales 1,2]

The shots are DIR/wayland.png at scale 1 and DIR/wayland@Nx.png at scale N, of a game with its
first pieces down; the pace is printed as rows per second and milliseconds per row.
"""
import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from support import steps, wayland  # noqa: E402
from support.game_play import STEPS, Run  # noqa: E402
from support.board import ROWS  # noqa: E402
from support.player import START_TIMEOUT_S, WINDOW_TITLE  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402


def SwayRun(args, scale=1):
    return Run(args, wayland.SwaySession(args.artifacts, scale=scale))


def DemoPace(run):
    """Follows the lowest demo cell shot by shot from the start until it reaches the bottom row.
    Returns the rows a second of a straight-line fit of row against time, and the shots."""
    player = run.player
    samples = []

    def AtTheBottom():
        shot = player.Take()
        taken = time.monotonic()
        lowest = max((y for _, y in player.Cells(shot)), default=0)
        if lowest and lowest != ROWS:
            samples.append((taken, lowest))
        return lowest == ROWS
    WaitUntil("a demo drop to reach the bottom row", AtTheBottom, 15, 0)
    if len(samples) < 2:
        raise StepFailed("the demo drop was seen in fewer than two shots")
    n = len(samples)
    mean_t = sum(t for t, _ in samples) / n
    mean_y = sum(y for _, y in samples) / n
    slope = (sum((t - mean_t) * (y - mean_y) for t, y in samples)
             / sum((t - mean_t) ** 2 for t, _ in samples))
    return slope, samples


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shots", help="folder for wayland.png and wayland@Nx.png")
    parser.add_argument("--scales", default="1,2")
    args, status = steps.Prepare("wayland-look", parser, wayland.SWAY_TOOLS)
    if args is None:
        return status
    # The X11 game test's steps but its window class (an X property), and the Info dialog's
    # step on a game of its own, after the others.
    play = [step for step in STEPS if "class" not in step[0]]
    failed = 0
    for chosen in ([s for s in play if not s[0].startswith("1b")],
                   [s for s in play if s[0].startswith(("1:", "1b"))]):
        run = SwayRun(args)
        failed |= steps.RunSteps(chosen, run, lambda: run.player.SaveShots("wayland-look"),
                                 "wayland-look")
        run.session.Close()
    for scale in [int(s) for s in args.scales.split(",")]:
        run = SwayRun(args, scale)
        try:
            run.session.Start()
            if scale == 1:
                run.player.Launch(args.game)
                slope, samples = DemoPace(run)
                print(f"wayland-look: a demo drop falls {slope:.1f} rows/s, "
                      f"{1000 / slope:.1f} ms a row ({len(samples)} shots, rows "
                      f"{samples[0][1]} to {samples[-1][1]})", flush=True)
            else:  # the playfield is looked for at scale 1 only
                run.player.game = run.session.StartGame(args.game)
                run.player.window = run.session.WaitForWindow(WINDOW_TITLE, START_TIMEOUT_S,
                                                              run.player.game)
                run.session.Focus(run.player.window)
            # A picture, not a test: a game with its first piece dropped and the next one in.
            run.session.Keys("ctrl+n")
            time.sleep(1.5)
            run.session.Keys(*["Down"] * ROWS, delay_ms=4)
            time.sleep(1.5)
            if args.shots:
                name = "wayland.png" if scale == 1 else f"wayland@{scale}x.png"
                path = os.path.join(args.shots, name)
                run.session.Shot(run.player.window).Save(path)
                print(f"wayland-look: saved {path}", flush=True)
        finally:
            run.session.Close()
    return failed


if __name__ == "__main__":
    sys.exit(main())
