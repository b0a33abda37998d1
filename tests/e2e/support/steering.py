# SPDX-License-Identifier: GPL-3.0-or-later
"""A player that fills a row: for the piece seen, every turn and column it can reach is tried as
the game would apply the keys, and the resting place that completes a row, or else leaves the
board flattest with no covered holes, is chosen. It plans from the board it is given, so a lock
that came out otherwise than planned is simply played on from what the screen shows."""
from .board import COLUMNS, PIVOT, ROWS

# The weights of a well-known one-piece evaluation for this kind of board; any full row wins.
LANDING_HEIGHT, ROW_TRANSITIONS, COLUMN_TRANSITIONS, HOLES, WELLS = -4.5, -3.2, -9.3, -7.9, -3.4
FULL_ROW = 1000.0


class Steering:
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

    def Placements(self, kind, cells):
        """(keys, resting cells) for every turn and column the piece can reach. Each key is
        applied as the game would, refused when the piece would not fit."""
        for turns in range(4 if PIVOT[kind] is not None else 1):
            keys, now = [], list(cells)
            for _ in range(2):  # room above the pivot for a turn
                if self.Fits([(x, y + 1) for x, y in now]):
                    now = [(x, y + 1) for x, y in now]
                keys.append("Down")
            reached = True
            for _ in range(turns):
                turned = self.Turned(now, PIVOT[kind])
                if not self.Fits(turned):
                    reached = False
                    break
                now = turned
                keys.append("Up")
            if not reached:
                continue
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
                side = ["Right" if dx > 0 else "Left"] * abs(dx)
                yield keys + side + ["Down"] * ROWS, moved

    def Plan(self, kind, cells):
        """The keys for one piece, where it comes to rest, and the full rows it then makes."""
        best = None
        for keys, rest in self.Placements(kind, cells):
            board = set(self.locked) | set(rest)
            full = FullRows(board)
            score = self.Score(rest, board, full)
            if best is None or score > best[0]:
                best = (score, keys, rest, full)
        _, keys, rest, full = best
        return keys, rest, full

    @staticmethod
    def Score(rest, board, full):
        landing = ROWS + 1 - (sum(y for _, y in rest) / len(rest))
        if full:  # the rows go: the board to judge is what stays
            board = {(x, y) for x, y in board if y not in full}
        score = FULL_ROW * len(full) + LANDING_HEIGHT * landing
        for y in range(1, ROWS + 1):  # a wall on either side counts as filled
            row = [True] + [(x, y) in board for x in range(1, COLUMNS + 1)] + [True]
            score += ROW_TRANSITIONS * sum(a != b for a, b in zip(row, row[1:]))
        for x in range(1, COLUMNS + 1):  # the floor counts as filled, the top as free
            column = [False] + [(x, y) in board for y in range(1, ROWS + 1)] + [True]
            score += COLUMN_TRANSITIONS * sum(a != b for a, b in zip(column, column[1:]))
            covered = False
            for y in range(1, ROWS + 1):
                covered = covered or (x, y) in board
                if covered and (x, y) not in board:
                    score += HOLES
            depth = 0
            for y in range(1, ROWS + 1):  # wells: free cells with both neighbours filled
                inside = (x, y) not in board and ((x - 1, y) in board or x == 1) and (
                    (x + 1, y) in board or x == COLUMNS)
                depth = depth + 1 if inside else 0
                score += WELLS * depth
        return score


def FullRows(board):
    """The full rows of a set of cells, lowest first."""
    return [y for y in range(ROWS, 0, -1) if all((x, y) in board for x in range(1, COLUMNS + 1))]
