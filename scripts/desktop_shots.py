#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The pictures of the game on the desktops for the documentation, from headless compositors:
  KDE Plasma (KWin, Breeze frames): DIR/kde-plasma.png, the game window in its frame with a game
      under way, and DIR/kde-plasma-info.png, the Info dialog in its frame;
  GNOME (mutter with its Xwayland): DIR/gnome.png, DIR/gnome-info.png and DIR/gnome@2x.png, which
      the GNOME look test saves as it checks them (tests/e2e/gnome_look_e2e_test.py --shots).

  scripts/desktop_shots.py GAME [DIR] [--desktops kde,gnome]     (DIR: docs)

Run it with the system's Python (/usr/bin/python3), which has the D-Bus bindings KWin's shots and
mutter's screen cast need; scripts/setup.sh --test installs KWin, mutter and PipeWire. GAME is best
the installed package's (/usr/games/quenda-stapelo, from scripts/package.sh and dpkg -i): Breeze
puts the application's icon in the title bar only where it finds the desktop file and the icon.
"""
import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e")
sys.path.insert(0, E2E)
from support import children, tools  # noqa: E402
from support.board import ROWS  # noqa: E402
from support.kwin import KWinSession  # noqa: E402
from support.picture import Picture  # noqa: E402
from support.player import INFO_TITLE, START_TIMEOUT_S  # noqa: E402
from support.wayland_player import BlindPlayer  # noqa: E402

SHADOW = 60  # a pixel this dark or darker, summed over its channels, is the frame's shadow
PIECE_S = 1.5  # a picture, not a test: time for the next piece to come down a little


def KdePlasma(game_path, folder):
    session = KWinSession()
    try:
        session.Start()
        player = BlindPlayer(session)
        game = player.Launch(game_path)
        # A game with its first pieces down.
        player.Keys("ctrl+n")
        for _ in range(3):
            time.sleep(PIECE_S)
            player.Keys(*["Down"] * ROWS, delay_ms=4)
        time.sleep(PIECE_S)
        Save(session, os.path.join(folder, "kde-plasma.png"))
        player.Keys("ctrl+a")
        session.Focus(session.WaitForWindow(INFO_TITLE, START_TIMEOUT_S, game))
        player.Poll("the Info dialog", None)
        Save(session, os.path.join(folder, "kde-plasma-info.png"))
    finally:
        session.Close()
        children.StopAll()


def Save(session, path):
    """The active window in its frame, without the shadow around it, which the capture leaves
    transparent and so black once its alpha is dropped."""
    shot = session.FramedShot()
    lit = [(x, y) for y in range(shot.height) for x in range(shot.width)
           if sum(shot.Pixel(x, y)) > SHADOW]
    left, right = min(x for x, _ in lit), max(x for x, _ in lit) + 1
    top, bottom = min(y for _, y in lit), max(y for _, y in lit) + 1
    Picture(right - left, bottom - top,
            [row[3 * left:3 * right] for row in shot.rows[top:bottom]]).Save(path)
    print(f"desktop-shots: saved {path}", flush=True)


def Gnome(game_path, folder):
    subprocess.run([sys.executable, os.path.join(E2E, "gnome_look_e2e_test.py"), game_path,
                    "--shots", folder], check=True)


DESKTOPS = {"kde": (KdePlasma, KWinSession), "gnome": (Gnome, None)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("folder", nargs="?", default="docs")
    parser.add_argument("--desktops", default="kde,gnome")
    args = parser.parse_args()
    for name in args.desktops.split(","):
        make, kind = DESKTOPS[name]
        missing = kind and kind.Missing()
        if missing:
            print(f"desktop-shots: {name}: {missing}", file=sys.stderr)
            return 1
        try:
            make(os.path.abspath(args.game), args.folder)
        except (tools.Unavailable, subprocess.CalledProcessError, Exception) as failure:
            print(f"desktop-shots: {name}: {failure}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
