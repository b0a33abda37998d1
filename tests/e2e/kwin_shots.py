#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Pictures of the game under KDE Plasma's KWin (headless, Breeze frames) for the
documentation: DIR/kde-plasma.png, the game window in its frame with a game under way, and
DIR/kde-plasma-info.png, the Info dialog in its frame.

  kwin_shots.py GAME DIR
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import kwin  # noqa: E402
from support.board import ROWS  # noqa: E402
from support.picture import Picture  # noqa: E402
from support.player import INFO_TITLE, START_TIMEOUT_S, WINDOW_TITLE  # noqa: E402

SHADOW = 60  # a pixel this dark or darker, summed over its channels, is the frame's shadow


def main():
    game_path, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    session = kwin.KWinSession()
    try:
        session.Start()
        game = session.StartGame(game_path)
        window = session.WaitForWindow(WINDOW_TITLE, START_TIMEOUT_S, game)
        session.Focus(window)
        # A picture, not a test: a game with its first pieces down.
        session.Keys("ctrl+n")
        for _ in range(3):
            time.sleep(1.5)
            session.Keys(*["Down"] * ROWS, delay_ms=4)
        time.sleep(1.5)
        Save(session, os.path.join(folder, "kde-plasma.png"))
        session.Keys("ctrl+a")
        session.Focus(session.WaitForWindow(INFO_TITLE, START_TIMEOUT_S, game))
        time.sleep(0.5)
        Save(session, os.path.join(folder, "kde-plasma-info.png"))
    finally:
        session.Close()


def Save(session, path):
    """The active window in its frame, without the shadow around it, which the capture leaves
    transparent and so black once its alpha is dropped."""
    shot = session._Capture("CaptureActiveWindow", {"include-decoration": True})
    lit = [(x, y) for y in range(shot.height) for x in range(shot.width)
           if sum(shot.Pixel(x, y)) > SHADOW]
    left, right = min(x for x, _ in lit), max(x for x, _ in lit) + 1
    top, bottom = min(y for _, y in lit), max(y for _, y in lit) + 1
    Picture(right - left, bottom - top,
            [row[3 * left:3 * right] for row in shot.rows[top:bottom]]).Save(path)
    print(f"kwin-shots: saved {path}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
