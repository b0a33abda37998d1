# SPDX-License-Identifier: GPL-3.0-or-later
"""The steps of a player's first game, on any display session's calls (the window's class step
asks an X11 session): the demo at start, a demo drop visibly falling after the Info dialog, a new
game's first piece, Left and Right up to the walls, Break and resume, dropping pieces until the
game-over box, and No back to the demo. game_e2e_test.py runs them on X11, wayland_look.py on
sway."""
import time

from .board import (COLUMNS, DEFAULT_SPAWN_COLUMNS, ROWS, SPAWN_COLUMNS, Describe, PieceOf,
                    Shifted, SpawnedAt)
from .player import FALL_INTERVAL_S, GAME_OVER_TITLE, INFO_TITLE, POLL_TIMEOUT_S, Player
from .steps import StepFailed
from .waiting import WaitUntil

# A drop needs 28 steps from row 2, where it is first seen, to row 30. Seen in at least this many
# different rows on the way, and taking at least this long, it is falling where a player can
# follow it; at a thousand steps a second it crosses in about 30 ms, between two shots.
DEMO_ROWS_SEEN = 3
DEMO_CROSSING_S = 0.2


class Run:
    """The steps' state: the test's arguments (game, desktop_entry), the session and the
    player."""

    def __init__(self, args, session):
        self.args = args
        self.session = session
        self.player = Player(session)

    def StartsInDemo(self):
        self.session.Start()
        player = self.player
        player.Launch(self.args.game)
        first = player.Cells()

        def DropsMoved(shot):
            cells = player.Cells(shot)
            return cells if cells and cells != first else None
        player.Poll("demo drops appearing and moving", DropsMoved, timeout=15)
        self.demo_text = player.LabelTextWidth()
        if self.demo_text == 0:
            raise StepFailed("the status label is empty while the demo runs")

    def WindowClassIsTheLaunchersEntry(self):
        wanted = None
        with open(self.args.desktop_entry) as entry:
            for line in entry:
                if line.startswith("StartupWMClass="):
                    wanted = line.split("=", 1)[1].strip()
        if not wanted:
            raise StepFailed(f"{self.args.desktop_entry} has no StartupWMClass")
        instance, window_class = self.session.WmClass(self.player.window)
        if window_class != wanted:
            raise StepFailed(f"the window's WM_CLASS is ({instance!r}, {window_class!r}); the "
                             f"desktop entry names {wanted!r}")

    def DemoDropFallsVisibly(self):
        """About and OK start the demo over on an empty field; its first drops take many frames
        to reach the bottom row."""
        player = self.player
        player.Keys("ctrl+a")
        info = player.WaitForBox(INFO_TITLE, POLL_TIMEOUT_S, visible_only=True)
        self.session.Focus(info)
        player.Keys("Return")
        closed = time.monotonic()
        player.WaitUntilGone(INFO_TITLE)  # hidden, not destroyed
        lowest_seen, last = [], [{}]

        def AtTheBottom():
            last[0] = player.Cells(player.Take())
            lowest = max((y for _, y in last[0]), default=0)
            if lowest != ROWS:
                lowest_seen.append(lowest)
            return lowest == ROWS
        WaitUntil(lambda: f"a demo drop to reach row {ROWS}; last seen {Describe(last[0])}",
                  AtTheBottom, 15 - (time.monotonic() - closed), 0, player.game.CheckAlive)
        crossing = time.monotonic() - closed
        rows = sorted(set(row for row in lowest_seen if row > 0))
        if not lowest_seen:
            raise StepFailed(f"the first shot, {crossing:.3f} s after the dialog closed, already "
                             "shows a drop in the bottom row: the demo did not start over on an "
                             "empty field, or its drops fall too fast to follow")
        if len(rows) < DEMO_ROWS_SEEN or crossing < DEMO_CROSSING_S:
            raise StepFailed(f"a demo drop crossed the field in {crossing:.3f} s, seen in rows "
                             f"{rows}: too fast to follow")
        if player.LabelTextWidth() != self.demo_text:
            raise StepFailed("the demo text is not back in the status label after the dialog")
        # Without a window manager nobody hands the focus back from the hidden dialog.
        self.session.Focus(player.window)

    def NewGameShowsFirstPiece(self):
        cells, seen_after = self.player.NewGame()
        piece, problem = PieceOf(cells)
        if problem:
            raise StepFailed(f"the first piece shows as {problem}")
        kind, where = piece
        if seen_after < FALL_INTERVAL_S * 0.7:
            raise StepFailed(f"the first piece showed {seen_after:.2f} s after Ctrl+N, "
                             f"before the first fall interval of {FALL_INTERVAL_S} s")
        if seen_after > 3.0:
            raise StepFailed(f"the first piece showed only {seen_after:.2f} s after Ctrl+N")
        top = min(y for _, y in where)
        if top != 2:
            raise StepFailed(f"the first piece's top cell is in row {top}, not 2: "
                             f"{Describe(cells)}")
        left = SpawnedAt(kind, where)
        if left is None:
            raise StepFailed(f"the first piece does not have the shape of type {kind}: "
                             f"{Describe(cells)}")
        if left not in SPAWN_COLUMNS.get(kind, DEFAULT_SPAWN_COLUMNS):
            raise StepFailed(f"a piece of type {kind} spawned with its left column {left}")
        if self.player.LabelTextWidth() != 0:
            raise StepFailed("the status label is not empty in a running game")
        self.piece = piece

    def BreakStopsTheFall(self):
        player = self.player
        player.Keys("ctrl+b")
        player.Poll("the Break text in the status label",
                    lambda shot: True if player.LabelTextWidth(shot) else None)
        break_text = player.LabelTextWidth()
        if break_text >= self.demo_text:
            raise StepFailed(f"the status text on Break is {break_text} px wide, not narrower "
                             f"than the demo's {self.demo_text} px")
        before = player.PieceNow()
        time.sleep(2 * FALL_INTERVAL_S + 0.1)  # a span in which the piece would have fallen
        after = player.PieceNow(player.Take())
        if after != before:
            raise StepFailed(f"the piece moved during Break: {sorted(before[1])} became "
                             f"{sorted(after[1])}")
        self.piece = after

    def LeftAndRightStopAtTheWalls(self):
        # On Break the piece stays in its rows, so whole cell sets can be compared.
        player = self.player
        kind, cells = self.piece
        left, right = min(x for x, _ in cells), max(x for x, _ in cells)
        at_left = Shifted(cells, 1 - left, 0)
        player.Keys(*["Left"] * (COLUMNS + 1))
        player.WaitForPiece("the piece at column 1 after 16 Left presses", at_left)
        player.Keys("Right")
        player.WaitForPiece("the piece one column right of the left wall after one Right",
                            Shifted(at_left, 1, 0))
        at_right = Shifted(cells, COLUMNS - right, 0)
        player.Keys(*["Right"] * (COLUMNS + 1))
        player.WaitForPiece("the piece at column 15 after 16 Right presses", at_right)
        player.Keys("Left")
        self.piece = player.WaitForPiece(
            "the piece one column left of the right wall after one Left", Shifted(at_right, -1, 0))
        if self.piece[0] != kind:
            raise StepFailed(f"the piece changed its type from {kind} to {self.piece[0]}")

    def BreakAgainResumes(self):
        player = self.player
        _, cells = self.piece
        player.Keys("ctrl+b")
        fallen = Shifted(cells, 0, 1)

        def FellAndLabelEmpty(shot):
            if player.LabelTextWidth(shot) == 0 and fallen <= set(player.Cells(shot)):
                return True
            return None
        player.Poll("the piece one row lower and an empty status label", FellAndLabelEmpty,
                    timeout=2 * FALL_INTERVAL_S + POLL_TIMEOUT_S)

    def DroppedPiecesEndTheGame(self):
        self.box = self.player.DropUntilGameOver(self.piece[0])

    def NoReturnsToTheDemo(self):
        player = self.player
        self.session.Focus(self.box)
        player.Keys("n")  # the access key of the No button
        player.WaitUntilGone(GAME_OVER_TITLE, visible_only=False)
        first = player.Cells(player.Take())

        def Demo(shot):
            cells = player.Cells(shot)
            if (cells and cells != first and None in cells.values()
                    and player.LabelTextWidth(shot) == self.demo_text):
                return True
            return None
        player.Poll("demo drops and the demo text after No", Demo, timeout=15)


STEPS = [
    ("1: the game starts in the demo", Run.StartsInDemo),
    ("1a: the window's class is the desktop entry's StartupWMClass",
     Run.WindowClassIsTheLaunchersEntry),
    ("1b: after the Info dialog a demo drop falls visibly", Run.DemoDropFallsVisibly),
    ("2: Ctrl+N shows the first piece in row 2", Run.NewGameShowsFirstPiece),
    ("3: Ctrl+B stops the fall", Run.BreakStopsTheFall),
    ("4: Left and Right move one column and stop at the walls", Run.LeftAndRightStopAtTheWalls),
    ("5: Ctrl+B again resumes the fall", Run.BreakAgainResumes),
    ("6: dropped pieces end the game with a 'Game Over' box", Run.DroppedPiecesEndTheGame),
    ("7: No in the 'Game Over' box returns to the demo", Run.NoReturnsToTheDemo),
]
