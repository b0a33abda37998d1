#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the real game binary under a private X server with real key events and checks the
screen pixel by pixel: the demo at start, a demo drop visibly falling after the demo starts
over, a new game's first piece, Left and Right up to the walls, Break and resume, dropping pieces
until the game-over box, and No back to the demo. Also that the window's WM_CLASS is the one the
built desktop entry names as StartupWMClass, so a launcher groups the window under its entry.

  game_e2e_test.py GAME --desktop-entry FILE [--artifacts DIR]

Needs Xvfb, xdotool, xwd, xprop and dbus-daemon (scripts/setup.sh installs them). On failure it
names the step that failed and leaves the last window shot and a shot of the whole screen as PNG
in DIR.
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps  # noqa: E402
from support.game_play import STEPS, Run  # noqa: E402
from support.xorg import X11Session  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop-entry", required=True)
    args, status = steps.Prepare("e2e", parser, steps.X11_TOOLS + ("xprop",))
    if args is None:
        return status
    run = Run(args, X11Session(args.artifacts))
    try:
        return steps.RunSteps(STEPS, run, lambda: run.player.SaveShots("e2e"))
    finally:
        run.session.Close()


if __name__ == "__main__":
    sys.exit(main())
