# SPDX-License-Identifier: GPL-3.0-or-later
"""The player at the game window: starts the game in a display session, reads the screen and
presses keys, with the waits the steps of several tests share. It uses only the game-facing calls
of the session, so it plays on X11 and on Wayland alike."""
import os
import time

from .board import (COLUMNS, ROWS, Describe, OrderedCells, PieceOf, Playfield)
from .steering import FullRows, Steering
from .steps import StepFailed
from .waiting import WaitUntil

WINDOW_TITLE = "^Quenda Stapelo$"
GAME_OVER_TITLE = "^Game Over$"
INFO_TITLE = "^Info$"
START_TIMEOUT_S = 45  # a sanitizer build on a busy machine starts slowly
POLL_TIMEOUT_S = 5
BOX_TIMEOUT_S = 10
GAME_OVER_TIMEOUT_S = 60
FALL_INTERVAL_S = 0.7
# Down then Up stands the bar and the T upright (a turn needs the rows above the pivot free).
UPRIGHT_KEYS = {1: ["Down", "Up"], 2: ["Down", "Up"]}
TOWER_COLUMN = 8
FILL_PIECES = 40
SPAWN_ROWS = 5  # a new piece is first drawn in rows 2 to 4; the board stays below row 5
FILL_TIMEOUT_S = 90
# The last piece locks within two fall intervals; the rest is for shots on a loaded machine, where
# a screen cast has been seen to lag by seconds.
PIECE_TIMEOUT_S = 15


class Player:
    def __init__(self, session):
        self.session = session
        self.game = None
        self.window = None
        self.playfield = None
        self.last = None
        self._last_rest = []

    # --- the game and its window -------------------------------------------------------------

    def Launch(self, path, args=(), env=None):
        """Starts the game, waits for its window, focuses it and finds the playfield in it."""
        self.game = self.session.StartGame(path, args, env)
        self.window = self.session.WaitForWindow(WINDOW_TITLE, START_TIMEOUT_S, self.game)
        self.session.Focus(self.window)
        # A window just mapped may not be drawn yet, on a loaded machine for a while.
        self.playfield = WaitUntil(
            lambda: f"an 85x160 playfield box in the game window ({self.last.width}x"
                    f"{self.last.height})",
            lambda: Playfield.Find(self.Take()), START_TIMEOUT_S, 0.05, self.game.CheckAlive)
        return self.game

    def Keys(self, *keys, delay_ms=15):
        self.game.CheckAlive()
        self.session.Keys(*keys, delay_ms=delay_ms)

    def WaitForBox(self, title, timeout=BOX_TIMEOUT_S, visible_only=False):
        return self.session.WaitForWindow(title, timeout, self.game, visible_only)

    def WaitUntilGone(self, title, timeout=POLL_TIMEOUT_S, visible_only=True):
        WaitUntil(f"the window titled {title} to close",
                  lambda: not self.session.Windows(title, visible_only), timeout, 0.01,
                  self.game.CheckAlive)

    # --- the screen --------------------------------------------------------------------------

    def Take(self):
        try:
            self.last = self.session.Shot(self.window)
        except StepFailed:
            if self.game is not None:
                self.game.CheckAlive()  # a window gone with its game: say that the game ended
            raise
        return self.last

    def Cells(self, shot=None):
        return self.playfield.Cells(shot or self.last)

    def LabelTextWidth(self, shot=None):
        return self.playfield.LabelTextWidth(shot or self.last)

    def Poll(self, what, test, timeout=POLL_TIMEOUT_S):
        """Takes shots until test(shot) gives a result that is not None; fails after timeout
        with the last thing seen."""
        found = []

        def Test():
            self.game.CheckAlive()
            found[:] = [test(self.Take())]
            return found[0] is not None
        WaitUntil(lambda: f"{what}; last seen: {Describe(self.Cells())}, status text "
                          f"{self.LabelTextWidth()} px wide", Test, timeout, 0.03)
        return found[0]

    def PieceNow(self, shot=None):
        piece, problem = PieceOf(self.Cells(shot))
        if problem:
            raise StepFailed(f"the playfield shows {problem}")
        return piece

    def WaitForPiece(self, what, cells_wanted, timeout=POLL_TIMEOUT_S):
        def Test(shot):
            piece, _ = PieceOf(self.Cells(shot))
            return piece if piece and piece[1] == cells_wanted else None
        return self.Poll(what, Test, timeout)

    def SaveShots(self, prefix):
        """The last window shot and the whole screen as PNG in the artifacts; their paths."""
        saved = []
        if self.last is not None:
            saved.append(self.last.Save(os.path.join(self.session.artifacts,
                                                     f"{prefix}-last-shot.png")))
        screen = self.session.ScreenShot()
        if screen is not None:
            saved.append(screen.Save(os.path.join(self.session.artifacts,
                                                  f"{prefix}-failure-screen.png")))
        return saved

    # --- playing -----------------------------------------------------------------------------

    def NewGame(self):
        """Ctrl+N, then waits until the demo's drops (no palette ring) have gone and only a
        game's cells show. Returns those cells and the seconds since the key."""
        pressed = time.monotonic()
        self.Keys("ctrl+n")

        def GameCells(shot):
            cells = self.Cells(shot)
            return cells if cells and None not in cells.values() else None
        cells = self.Poll("the first piece", GameCells)
        return cells, time.monotonic() - pressed

    def FirstPiece(self):
        cells, _ = self.NewGame()
        piece, problem = PieceOf(cells)
        if problem:
            raise StepFailed(f"the first piece shows as {problem}")
        return piece

    def DropOnTower(self, kind):
        self.Keys(*UPRIGHT_KEYS.get(kind, []), *["Left"] * (COLUMNS - 1),
                  *["Right"] * (TOWER_COLUMN - 1), *["Down"] * (ROWS - 1), delay_ms=4)

    def DropUntilGameOver(self, first_kind):
        """Stands each new piece upright and drops it onto one tower in the middle: the pile
        reaches the spawn rows after about ten pieces, and a later piece soon spawns on it.
        Returns the Game Over box's window."""
        seen = [self.Cells(self.Take())]
        self.DropOnTower(first_kind)

        def Over():
            if self.session.Windows(GAME_OVER_TITLE):
                return True
            before, cells = seen[0], self.Cells(self.Take())
            if len(cells) != len(before):
                # A new piece adds four cells; removed rows would change the count otherwise.
                new = {cell: kind for cell, kind in cells.items() if cell not in before}
                kinds = set(new.values()) if len(cells) == len(before) + 4 else set()
                self.DropOnTower(kinds.pop() if len(new) == 4 and len(kinds) == 1 else None)
            seen[0] = cells
            return False
        WaitUntil(lambda: f"a 'Game Over' box after drops; last seen: {Describe(seen[0])}", Over,
                  GAME_OVER_TIMEOUT_S, 0.03, self.game.CheckAlive)
        boxes = self.session.Windows(GAME_OVER_TITLE)
        if len(boxes) != 1:
            raise StepFailed(f"{len(boxes)} windows titled 'Game Over' instead of one")
        return boxes[0]

    # --- filling a row -----------------------------------------------------------------------

    def _PieceOverBlocks(self, shot):
        """(piece, the other blocks) when the shot shows a game's piece in the spawn rows, else
        None."""
        cells = self.Cells(shot)
        if None in cells.values():  # the demo's drops are still there
            return None
        piece, _ = PieceOf({c: k for c, k in cells.items() if c[1] <= SPAWN_ROWS})
        if piece is None:
            return None
        return piece, {c: k for c, k in cells.items() if c not in piece[1]}

    def NewPieceAbove(self, before, timeout=PIECE_TIMEOUT_S):
        """Waits for a new piece in the spawn rows over the blocks `before` (the locked blocks
        and the last piece as planned at rest). The last piece has locked once four blocks more
        than were locked before it stand below the new one; where they stand is read from the
        screen. Returns the new piece's type, its cells in spawn order and the locked blocks."""
        locked_before = {c: k for c, k in before.items() if c not in self._last_rest}
        wanted = len(locked_before) + len(self._last_rest)

        def Test(shot):
            seen = self._PieceOverBlocks(shot)
            if seen is None:
                return None
            _, rest = seen
            if len(rest) != wanted or any(rest.get(c) != k for c, k in locked_before.items()):
                return None
            return seen
        (kind, cells), locked = self.Poll("a new piece above the locked blocks", Test, timeout)
        return kind, OrderedCells(kind, cells), locked

    def NextPieceOver(self, shot, locked):
        """The piece after the one that fell onto the blocks `locked`, as NewPieceAbove returns
        it, when the shot shows one: a piece in the spawn rows over other blocks. Else None."""
        seen = self._PieceOverBlocks(shot)
        if seen is None or seen[1] == locked:
            return None
        (kind, cells), rest = seen
        return kind, OrderedCells(kind, cells), rest

    def FillARow(self, start=None):
        """Steers pieces until one is sent to complete a row: from the first of a new game on,
        or from start, a piece already seen (as NewPieceAbove returns it). Returns once its keys
        are sent, with (full rows, the board with that piece at rest, the blocks locked before
        it): the flash follows at the next tick. A piece that came to rest elsewhere than planned
        is played on from the board the screen shows."""
        self._last_rest = []
        deadline = time.monotonic() + FILL_TIMEOUT_S
        kind, cells, locked = start or self.NewPieceAbove({})
        for pieces in range(1, FILL_PIECES + 1):
            keys, rest, full = Steering(locked).Plan(kind, cells)
            self.Keys(*keys, delay_ms=4)
            board = dict(locked)
            board.update({cell: kind for cell in rest})
            if full:
                print(f"e2e: piece {pieces} completes row(s) {full}", flush=True)
                return full, board, locked
            if time.monotonic() > deadline:
                break
            self._last_rest = rest
            kind, cells, locked = self.NewPieceAbove(board)
            if locked != board:
                print(f"e2e: a piece of type {kind} came to rest otherwise than planned; "
                      f"playing on from {Describe(locked)}", flush=True)
                if FullRows(set(locked)):
                    raise StepFailed(f"the board shows a full row that was not planned: "
                                     f"{Describe(locked)}")
        raise StepFailed(f"no full row after {FILL_PIECES} pieces or {FILL_TIMEOUT_S} s; "
                         f"the board: {Describe(locked)}")
