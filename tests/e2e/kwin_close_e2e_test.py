#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Wayland close table (wayland_close_e2e_test.py) under KDE Plasma's KWin, headless: every
state it can reach ended by KWin's close request (its scripting interface's closeWindow(), what
the title bar's close button does, to the game window also while a box or the dialog is open) and
by SIGTERM, each --repeats times, status 0 within half a second.

  kwin_close_e2e_test.py GAME [--artifacts DIR] [--repeats N] [--limit S] [--states NAME,...]
                         [--ways NAME,...] [--table]

The player knows the game from its own Wayland traffic, as under mutter (wayland_player), so a
row flash, which needs the board to steer by, is left out. --table is the benchmark's: it prints
the table and fails only when a run could not be set up.
"""
import os
import signal
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wayland_close_e2e_test as close_table  # noqa: E402
from support import kwin, wayland  # noqa: E402
from support.wayland_player import BlindPlayer  # noqa: E402


class KWinCase(close_table.WaylandCase):
    def __init__(self, session):
        super().__init__(session)
        self.player = BlindPlayer(session)
        self.flash.player = self.player


def main():
    # The close table's run, with KWin among its compositors.
    wayland.SESSIONS.update(kwin.SESSIONS)
    close_table.REACHABLE["kwin"] = [s for s in close_table.STATES if s != "row flash"]
    close_table.WaylandCase = KWinCase
    sys.argv[2:2] = ["--compositor", "kwin"]
    return close_table.main()


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
