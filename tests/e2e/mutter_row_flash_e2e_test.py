#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The close table's row-flash case under GNOME's mutter on Wayland, headless: the game fills a
row, and while its flash is on the screen it is ended by mutter's close request (Alt+F4) or by
SIGTERM; it leaves with status 0 once the flash has run to its end, within half a second more,
each --repeats times. The rest of the Wayland close table (wayland_close_e2e_test.py) needs no
screen; this case steers by the board, which mutter shows only through its screen cast
(support/mutter_screen: PipeWire, a frame for every change).

  mutter_row_flash_e2e_test.py GAME [--artifacts DIR] [--repeats N] [--limit S]
                               [--ways NAME,...] [--table]
"""
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wayland_close_e2e_test as close_table  # noqa: E402
from support import mutter_screen, wayland  # noqa: E402
from support.flash import Flash  # noqa: E402
from support.player import Player  # noqa: E402

COMPOSITOR = "mutter-screen"


class ScreenFlash(Flash):
    def Grab(self, _path):
        started = time.monotonic()
        frame = self.session.Shot(self.player.window)
        frame.started, frame.ended = started, time.monotonic()
        return frame


class MutterFlashCase(close_table.WaylandCase):
    """The case with a player who sees the screen, as under sway."""

    def __init__(self, session):
        super().__init__(session)
        self.player = Player(session)
        self.flash = ScreenFlash(session, self.player)


def main():
    wayland.SESSIONS.update(mutter_screen.SESSIONS)
    close_table.REACHABLE[COMPOSITOR] = ["row flash"]
    close_table.WaylandCase = MutterFlashCase
    sys.argv[2:2] = ["--compositor", COMPOSITOR]
    return close_table.main()


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
