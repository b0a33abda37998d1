#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Clears a row in the real game binary under a private X server: steers every piece from what
the screenshots show until a row is full, grabs the window as fast as xwd allows while that row
flashes, and checks the three bars (75 x 5 pixels over the row: yellow, cyan, yellow, about
150 ms in all) and the board after the row has gone.

  row_flash_e2e_test.py GAME [--artifacts DIR]

On failure it names the step that failed and leaves shots as PNG in DIR; on success it leaves
one grabbed frame of the flash there (e2e-row-flash.png).
"""
import os
import shutil
import struct
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_e2e_test import (  # noqa: E402
    CELL_PIXELS, COLUMNS, PALETTE, PLAYFIELD_FRAME, POLL_TIMEOUT_S, ROWS, Describe, GameRun,
    PieceOf, Prepare, RunSteps, Shot, StepFailed)

# Cells 1 to 4 of each type as it spawns, in their order, as (column from h, row): the order
# decides the cell a turn keeps in place.
SPAWN_ORDER = {
    1: [(0, 1), (1, 1), (2, 1), (3, 1)],
    2: [(0, 1), (1, 1), (2, 1), (1, 2)],
    3: [(0, 1), (1, 1), (0, 2), (1, 2)],
    4: [(0, 1), (1, 1), (1, 2), (1, 3)],
    5: [(0, 1), (1, 1), (0, 2), (0, 3)],
    6: [(0, 2), (0, 3), (1, 1), (1, 2)],
    7: [(0, 1), (0, 2), (1, 2), (1, 3)],
}
PIVOT = {1: 1, 2: 1, 3: None, 4: 1, 5: 0, 6: 1, 7: 1}  # index into the four cells

YELLOW, CYAN = PALETTE[6][0], PALETTE[7][0]
BAR_LEFT, BAR_RIGHT = 3, 77  # the fifteen cells of a row, in drawing pixels
FLASH_MS = 150  # three bars of 50 ms
# Bounds loose enough for a loaded machine, tight enough to see a flash that is skipped,
# shortened to nothing or held many times too long.
FLASH_MIN_MS = 120
FLASH_MAX_MS = 600
DENSE_GAP_MS = 35  # frames this close together cannot miss a 50 ms bar
MAX_PIECES = 30
CLEAR_TIMEOUT_S = 50
CAPTURE_S = 4.0


class Frame:
    """One xwd dump read only where asked: fast enough to sort hundreds of frames."""

    def __init__(self, path, started, ended):
        self.started, self.ended = started, ended
        data = open(path, "rb").read()
        fields = struct.unpack(">25I", data[:100])
        self.width, self.height = fields[4], fields[5]
        self.endian = "little" if fields[7] == 0 else "big"
        self.step = fields[11] // 8
        self.line = fields[12]
        self.masks = fields[14:17]
        self.shifts = [(m & -m).bit_length() - 1 for m in self.masks]
        self.offset = fields[0] + fields[19] * 12
        self.data = data

    def Pixel(self, x, y):
        at = self.offset + y * self.line + x * self.step
        value = int.from_bytes(self.data[at:at + self.step], self.endian)
        return tuple(((value & m) >> s) & 0xFF for m, s in zip(self.masks, self.shifts))


class Steering:
    """The board as the screen shows it, and the keys that put a piece where it helps most."""

    def __init__(self, locked):
        self.locked = dict(locked)  # (column, row): type

    def Free(self, x, y):
        return 1 <= x <= COLUMNS and 1 <= y <= ROWS and (x, y) not in self.locked

    def Fits(self, cells):
        return all(self.Free(x, y) for x, y in cells)

    @staticmethod
    def Turned(cells, pivot):
        # A quarter turn counter-clockwise on screen about the pivot cell.
        px, py = cells[pivot]
        return [(px + (y - py), py - (x - px)) for x, y in cells]

    def Plan(self, kind, cells):
        """The keys for one piece, where it comes to rest, and the full rows it then makes.
        Each key is applied as the game would, refused when the piece would not fit."""
        best = None
        for turns in range(4 if PIVOT[kind] is not None else 1):
            keys, now = [], list(cells)
            for _ in range(2):  # room above the pivot for a turn
                if self.Fits([(x, y + 1) for x, y in now]):
                    now = [(x, y + 1) for x, y in now]
                keys.append("Down")
            for _ in range(turns):
                turned = self.Turned(now, PIVOT[kind])
                if not self.Fits(turned):
                    break
                now = turned
                keys.append("Up")
            else:
                for dx in range(-COLUMNS, COLUMNS + 1):
                    step = 1 if dx > 0 else -1
                    moved, ok = list(now), True
                    for _ in range(abs(dx)):
                        moved = [(x + step, y) for x, y in moved]
                        ok = ok and self.Fits(moved)
                    if not ok:
                        continue
                    while self.Fits([(x, y + 1) for x, y in moved]):
                        moved = [(x, y + 1) for x, y in moved]
                    score = self.Score(moved) - abs(dx) - turns
                    if best is None or score > best[0]:
                        side = ["Right" if dx > 0 else "Left"] * abs(dx)
                        best = (score, keys + side + ["Down"] * ROWS, moved)
        _, keys, rest = best
        board = dict(self.locked)
        board.update({cell: kind for cell in rest})
        full = [y for y in range(ROWS, 0, -1) if all((x, y) in board for x in range(1, COLUMNS + 1))]
        return keys, rest, full

    def Score(self, rest):
        # Low, and no free cell left under the piece.
        score = 0
        for x, y in rest:
            score += 2 * y
            if y < ROWS and (x, y + 1) not in rest and self.Free(x, y + 1):
                score -= 30
        return score


def OrderedCells(kind, cells):
    """The piece's cells in spawn order, from the shape seen on screen before any turn."""
    left, top = min(x for x, _ in cells), min(y for _, y in cells)
    ordered = [(left + dx, top - 1 + row) for dx, row in SPAWN_ORDER[kind]]
    if set(ordered) != set(cells):
        raise StepFailed(f"a new piece of type {kind} does not have its spawn shape: "
                         f"{sorted(cells)}")
    return ordered


def Removed(board, full):
    """The board once its full rows have gone: the other rows close up downward, in order."""
    kept = [y for y in range(ROWS, 0, -1) if y not in full]
    moved_to = {y: ROWS - i for i, y in enumerate(kept)}
    return {(x, moved_to[y]): kind for (x, y), kind in board.items() if y in moved_to}


def FlashRows(full):
    """Where each flash shows, lowest full row first: every removal moves the rows above it
    down by one, so a full row right above a removed one flashes at the same place."""
    return [y + k for k, y in enumerate(sorted(full, reverse=True))]


class RowFlashRun(GameRun):
    def NewPieceOn(self, locked):
        """Waits for a new piece next to the locked blocks; gives its type and ordered cells."""
        def Test(shot):
            cells = self.screen.Cells(shot)
            if any(cells.get(cell) != kind for cell, kind in locked.items()):
                return None
            piece, _ = PieceOf({c: k for c, k in cells.items() if c not in locked})
            return piece
        kind, cells = self.Poll("a new piece above the locked blocks", Test,
                                timeout=POLL_TIMEOUT_S)
        return kind, OrderedCells(kind, cells)

    def FirstPiece(self):
        self.Keys("ctrl+n")
        self.locked = {}
        self.piece = self.NewPieceOn(self.locked)

    def FillARow(self):
        deadline = time.monotonic() + CLEAR_TIMEOUT_S
        for _ in range(MAX_PIECES):
            if time.monotonic() > deadline:
                break
            kind, cells = self.piece
            keys, rest, full = Steering(self.locked).Plan(kind, cells)
            self.Keys(*keys, delay_ms=4)
            if full:
                self.full = full
                self.flash_rows = FlashRows(full)
                self.before = dict(self.locked)
                self.before.update({cell: kind for cell in rest})
                return
            self.WaitToRest(kind, rest)
            self.locked.update({cell: kind for cell in rest})
            self.piece = self.NewPieceOn(self.locked)
        raise StepFailed(f"no full row after {MAX_PIECES} pieces or {CLEAR_TIMEOUT_S} s; "
                         f"the board: {Describe(self.locked)}")

    def WaitToRest(self, kind, rest):
        want = dict(self.locked)
        want.update({cell: kind for cell in rest})

        def Test(shot):
            cells = self.screen.Cells(shot)
            return True if all(cells.get(c) == k for c, k in want.items()) else None
        self.Poll(f"the piece of type {kind} at rest at {sorted(rest)}", Test)

    # --- the flash ---------------------------------------------------------------------------

    def Grab(self, path):
        started = time.monotonic()
        subprocess.run(["xwd", "-silent", "-id", str(self.screen.window), "-out", path],
                       env=self.display, check=True, timeout=20)
        return Frame(path, started, time.monotonic())

    def BarIn(self, frame):
        """The row and colour of a bar over a whole row where a flash is due, or None."""
        bx, by = self.screen.box

        def At(px, py):
            return frame.Pixel(bx + PLAYFIELD_FRAME + px, by + PLAYFIELD_FRAME + py)
        for row in sorted(set(self.flash_rows)):
            top = CELL_PIXELS * row - 2
            colour = At(BAR_LEFT, top)
            if colour not in (YELLOW, CYAN):
                continue
            if all(At(BAR_LEFT - 1, py) == self.screen.background
                   and At(BAR_RIGHT + 1, py) == self.screen.background
                   and all(At(px, py) == colour for px in range(BAR_LEFT, BAR_RIGHT + 1))
                   for py in range(top, top + CELL_PIXELS)):
                return (row, "yellow" if colour == YELLOW else "cyan")
        return None

    def CaptureTheFlash(self):
        # The locking tick comes within two fall intervals; grab until the bar has come and gone.
        # Only the times and what each frame showed are kept, and the first frame of the bar.
        grab = os.path.join(self.tmp, "grab.xwd")
        self.flash_shot = os.path.join(self.tmp, "flash.xwd")
        frames, bars = [], []
        until = time.monotonic() + CAPTURE_S
        after = 0  # frames without a bar since the bar went
        while time.monotonic() < until and after < 5:
            self.CheckGameAlive()
            frames.append(self.Grab(grab))
            bars.append(self.BarIn(frames[-1]))
            frames[-1].data = None
            if bars[-1] and not any(bars[:-1]):
                shutil.copyfile(grab, self.flash_shot)
            after = after + 1 if any(bars) and bars[-1] is None else 0
        self.frames, self.bars = frames, bars
        if not any(bars):
            raise StepFailed(f"no yellow or cyan bar over row {self.flash_rows[0]} in {len(frames)} frames "
                             f"grabbed over {frames[-1].ended - frames[0].started:.1f} s")

    def CheckTheBars(self):
        bars, frames = self.bars, self.frames
        seen = [i for i, bar in enumerate(bars) if bar]
        first, last = seen[0], seen[-1]
        if any(bar is None for bar in bars[first:last + 1]):
            raise StepFailed(f"the bar went away and came back: {_Runs(bars)}")
        # Yellow, cyan, yellow for each full row; two bars in a row that look the same (the last
        # yellow of one row and the first of the next at the same place) show as one.
        wanted = _Collapsed([(row, colour) for row in self.flash_rows
                             for colour in ("yellow", "cyan", "yellow")])
        order = _Collapsed(bars[first:last + 1])
        if not any(order == wanted[i:i + len(order)] for i in range(len(wanted) - len(order) + 1)):
            raise StepFailed(f"the bars came as {order}, not as {wanted}")
        rows = len(self.flash_rows)
        shown_ms = (frames[last].ended - frames[first].started) * 1000
        if shown_ms > FLASH_MAX_MS * rows:
            raise StepFailed(f"the bars stayed {shown_ms:.0f} ms, not about {FLASH_MS} ms per row")
        if first > 0 and last + 1 < len(frames):
            # The flash lay between the last frame before it and the first after it.
            around_ms = (frames[last + 1].started - frames[first - 1].ended) * 1000
            if around_ms < FLASH_MIN_MS * rows:
                raise StepFailed(f"the bars lasted at most {around_ms:.0f} ms, not about "
                                 f"{FLASH_MS} ms per row")
        gaps = [(frames[i + 1].started - frames[i].started) * 1000
                for i in range(max(first - 1, 0), min(last + 1, len(frames) - 1))]
        if gaps and max(gaps) < DENSE_GAP_MS and order != wanted:
            raise StepFailed(f"frames every {max(gaps):.0f} ms or less saw only {order}")
        self.flash_note = (f"{rows} row(s) at {self.flash_rows}: {order} over {shown_ms:.0f} ms "
                           f"in {last - first + 1} of {len(frames)} frames, at most "
                           f"{max(gaps, default=0):.0f} ms apart")
        if order[0] != wanted[0]:
            return
        # While the first bar shows, everything but its row shows the board before removal.
        shot = Shot(self.flash_shot)
        shot.Save(os.path.join(self.artifacts, "e2e-row-flash.png"))
        row = self.flash_rows[0]
        cells = {c: k for c, k in self.screen.Cells(shot).items() if c[1] != row}
        expected = {c: k for c, k in self.before.items() if c[1] != row}
        if cells != expected:
            raise StepFailed(f"during the flash the board shows {Describe(cells)}, "
                             f"not {Describe(expected)}")

    def CheckTheBoardAfter(self):
        shifted = Removed(self.before, self.full)

        def Test(shot):
            cells = self.screen.Cells(shot)
            if any(cells.get(c) != k for c, k in shifted.items()):
                return None
            piece, _ = PieceOf({c: k for c, k in cells.items() if c not in shifted})
            return cells if piece else None
        try:
            self.Poll(f"the board with rows {self.full} removed and a new piece", Test)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; expected the blocks {Describe(shifted)}") from None


def _Collapsed(items):
    collapsed = []
    for item in items:
        if not collapsed or collapsed[-1] != item:
            collapsed.append(item)
    return collapsed


def _Runs(bars):
    runs = []
    for bar in bars:
        if runs and runs[-1][0] == bar:
            runs[-1][1] += 1
        else:
            runs.append([bar, 1])
    return ", ".join(f"{bar[1] + ' at row ' + str(bar[0]) if bar else 'board'} x{n}"
                     for bar, n in runs)


STEPS = [
    ("1: the game starts in the demo", GameRun.StartsInDemo),
    ("2: Ctrl+N shows the first piece", RowFlashRun.FirstPiece),
    ("3: steered pieces fill a row", RowFlashRun.FillARow),
    ("4: the row flashes", RowFlashRun.CaptureTheFlash),
    ("5: the bars are yellow, cyan, yellow over each full row for about 150 ms",
     RowFlashRun.CheckTheBars),
    ("6: the full rows are gone and the rows above moved down", RowFlashRun.CheckTheBoardAfter),
]


def main():
    args, status = Prepare("e2e")
    if args is None:
        return status
    run = RowFlashRun(os.path.abspath(args.game), args.artifacts)
    run.game_log = os.path.join(args.artifacts, "e2e-game-output.txt")
    status = RunSteps(run, STEPS, "e2e-row-flash-last-shot.png")
    if status == 0:
        print(f"e2e: the flash: {run.flash_note}", flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
