# SPDX-License-Identifier: GPL-3.0-or-later
"""A row flash watched on the screen: where its bars are due once a row is full, and window
shots grabbed as fast as the session's shot tool allows."""
import os
import time

from .board import CELL_PIXELS, CYAN, PLAYFIELD_FRAME, ROWS, YELLOW
from .picture import Picture
from .waiting import WaitUntil

FLASH_MS = 150  # three bars of 50 ms per full row
BAR_LEFT, BAR_RIGHT = 3, 77  # the fifteen cells of a row, in drawing pixels


def Removed(board, full):
    """The board once its full rows have gone: the other rows close up downward, in order."""
    kept = [y for y in range(ROWS, 0, -1) if y not in full]
    moved_to = {y: ROWS - i for i, y in enumerate(kept)}
    return {(x, moved_to[y]): kind for (x, y), kind in board.items() if y in moved_to}


def FlashRows(full):
    """Where each flash shows, lowest full row first: every removal moves the rows above it
    down by one, so a full row right above a removed one flashes at the same place."""
    return [y + k for k, y in enumerate(sorted(full, reverse=True))]


class Flash:
    """A row flash of the game the player plays: where its bars are due, and the frames grabbed."""

    def __init__(self, session, player):
        self.session, self.player = session, player
        self.full, self.flash_rows, self.before = [], [], {}

    def Start(self, full, board):
        self.full = full
        self.flash_rows = FlashRows(full)
        self.before = board

    def Grab(self, path):
        """A shot of the game window, with when its grab started and ended."""
        started = time.monotonic()
        if self.session.frames_in_memory:  # a screen cast's frame, not worth a file
            frame = self.session.Shot(self.player.window)
        else:
            frame = Picture.Read(self.session.ShotFile(self.player.window, path))
        frame.started, frame.ended = started, time.monotonic()
        return frame

    def BarIn(self, frame):
        """The row and colour of a bar over a whole row where a flash is due, or None."""
        bx, by = self.player.playfield.box

        def At(px, py):
            return frame.Pixel(bx + PLAYFIELD_FRAME + px, by + PLAYFIELD_FRAME + py)
        for row in sorted(set(self.flash_rows)):
            top = CELL_PIXELS * row - 2
            colour = At(BAR_LEFT, top)
            if colour not in (YELLOW, CYAN):
                continue
            if all(At(BAR_LEFT - 1, py) == self.player.playfield.background
                   and At(BAR_RIGHT + 1, py) == self.player.playfield.background
                   and all(At(px, py) == colour for px in range(BAR_LEFT, BAR_RIGHT + 1))
                   for py in range(top, top + CELL_PIXELS)):
                return (row, "yellow" if colour == YELLOW else "cyan")
        return None

    def WaitForBar(self, timeout):
        """Grabs until the first bar shows; the game is then asleep inside the locking tick."""
        grab = os.path.join(self.session.tmp, "flash.shot")
        WaitUntil(f"a bar over row {self.flash_rows[0]}",
                  lambda: self.BarIn(self.Grab(grab)) is not None, timeout, poll_s=0,
                  alive=self.player.game.CheckAlive)
