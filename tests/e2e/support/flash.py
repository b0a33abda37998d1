# SPDX-License-Identifier: GPL-3.0-or-later
"""A row flash watched on the screen: where its bars are due once a row is full, window shots
grabbed as fast as the session's shot tool allows, and a game held still inside its flash."""
import os
import time

from .board import CELL_PIXELS, CYAN, PLAYFIELD_FRAME, ROWS, YELLOW, Describe
from .hold import Hold
from .picture import Picture
from .steps import StepFailed
from .waiting import WaitUntil

FLASH_MS = 150  # three bars of 50 ms per full row
BAR_LEFT, BAR_RIGHT = 3, 77  # the fifteen cells of a row, in drawing pixels
# How long a game held for its flash runs between two looks: far less than a bar's 50 ms, so the
# look after the first bar went up finds it still there.
RUN_SLICE_S = 0.005
# Flashes that may still pass unseen (a look held up past all three bars on a loaded machine)
# before catching one fails.
MISSED_FLASHES = 3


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
        self.full, self.flash_rows, self.before, self.locked = [], [], {}, {}
        self.hold = None

    def Start(self, full, board, locked):
        """The flash due once the piece sent onto the blocks `locked` rests as `board`, its
        rows `full` complete (as Player.FillARow returns them)."""
        self.full = full
        self.flash_rows = FlashRows(full)
        self.before, self.locked = board, locked

    def Instead(self, start):
        """What came instead of the flash, once the next piece `start` shows (as
        Player.NewPieceAbove returns it), as a line to print."""
        _, _, now = start
        if now == Removed(self.before, self.full):
            return f"e2e: the flash of row(s) {self.full} passed unseen; playing on"
        return (f"e2e: the piece meant for row(s) {self.full} came to rest elsewhere; playing "
                f"on from {Describe(now)}")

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

    def Catch(self, timeout):
        """Fills a row, then runs the game in short slices, held still between them, until a
        look finds the first bar: the game is then held inside the locking tick, its flash not
        over, and Release() lets it go on. A flash that passed unseen, or a piece that came to
        rest elsewhere than planned, is played on from the board the screen then shows."""
        start = None
        for _ in range(MISSED_FLASHES + 1):
            self.Start(*self.player.FillARow(start))
            start = self._WatchForBar(timeout)
            if start is None:
                return
            print(self.Instead(start), flush=True)
        raise StepFailed(f"no row flash seen in {MISSED_FLASHES + 1} tries")

    def _WatchForBar(self, timeout):
        """None once a bar shows (the game held); else the next piece (type, cells, locked
        blocks) once one shows over other blocks than those the last piece fell onto: that piece
        has locked, and its flash, if any, has gone."""
        grab = os.path.join(self.session.tmp, "flash.shot")
        self.hold = Hold(self.player.game)

        def BarOrNextPiece():
            """("bar",) with the game held, or ("piece", after) with it let go; None between."""
            self.hold.Stop()
            frame = self.Grab(grab)
            if self.BarIn(frame) is not None:
                return ("bar",)
            after = self.player.NextPieceOver(frame, self.locked)
            self.hold.Go()
            return ("piece", after) if after is not None else None
        try:
            seen = WaitUntil(f"a bar over row {self.flash_rows[0]}", BarOrNextPiece, timeout,
                             RUN_SLICE_S)
        except BaseException:
            self.hold.Go()
            raise
        return None if seen[0] == "bar" else seen[1]

    def Release(self):
        """Lets a game held inside its flash go on."""
        if self.hold is not None:
            self.hold.Go()
