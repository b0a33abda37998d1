#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the real game binary under a private X server with real key events and checks the
screen pixel by pixel: the demo at start, a demo drop visibly falling after the demo starts
over, a new game's first piece, Left and Right up to the
walls, Break and resume, dropping pieces until the game-over box, and No back to the demo.

  game_e2e_test.py GAME [--artifacts DIR]

Needs Xvfb, xdotool and xwd (scripts/setup.sh installs them). On failure it names the step
that failed and leaves the last window shot and a shot of the whole screen as PNG in DIR.
"""
import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from xwd_to_png import read_xwd, write_png  # noqa: E402

WINDOW_TITLE = "^Quenda Stapelo$"
GAME_OVER_TITLE = "^Game Over$"
INFO_TITLE = "^Info$"

COLUMNS, ROWS = 15, 30
CELL_PIXELS = 5
PLAYFIELD_OUTER_W, PLAYFIELD_OUTER_H = 85, 160
PLAYFIELD_FRAME = 2  # the sunken border: the drawing area starts two pixels inside the box
# The status label, relative to the playfield box's top-left corner (client (120,152) - (8,8)).
LABEL_OFFSET, LABEL_SIZE = (112, 144), (105, 17)

BLACK = (0, 0, 0)
PALETTE = {  # piece type: (fill, ring)
    1: ((192, 192, 192), (128, 128, 128)),
    2: ((255, 0, 0), (128, 0, 0)),
    3: ((255, 0, 255), (128, 0, 128)),
    4: ((0, 0, 255), (0, 0, 128)),
    5: ((0, 255, 0), (0, 128, 0)),
    6: ((255, 255, 0), BLACK),
    7: ((0, 255, 255), BLACK),
}
# Cells of each type as it spawns, (column, row) from its base column h at 0 and row 1.
SPAWN_SHAPES = {
    1: {(0, 1), (1, 1), (2, 1), (3, 1)},
    2: {(0, 1), (1, 1), (2, 1), (1, 2)},
    3: {(0, 1), (1, 1), (0, 2), (1, 2)},
    4: {(0, 1), (1, 1), (1, 2), (1, 3)},
    5: {(0, 1), (1, 1), (0, 2), (0, 3)},
    6: {(0, 2), (0, 3), (1, 1), (1, 2)},
    7: {(0, 1), (0, 2), (1, 2), (1, 3)},
}
SPAWN_COLUMNS = {1: range(1, 12), 2: range(1, 13)}  # every other type: 1 to 13
# Down then Up stands the bar and the T upright (a turn needs the rows above the pivot free).
UPRIGHT_KEYS = {1: ["Down", "Up"], 2: ["Down", "Up"]}
TOWER_COLUMN = 8

START_TIMEOUT_S = 45  # a sanitizer build on a busy machine starts slowly
POLL_TIMEOUT_S = 5
GAME_OVER_TIMEOUT_S = 60
FALL_INTERVAL_S = 0.7
# A drop needs 28 steps from row 2, where it is first seen, to row 30. Seen in at least this many
# different rows on the way, and taking at least this long, it is falling where a player can
# follow it; at a thousand steps a second it crosses in about 30 ms, between two shots.
DEMO_ROWS_SEEN = 3
DEMO_CROSSING_S = 0.2


class StepFailed(Exception):
    pass


class Interrupted(Exception):
    pass


def KillWithParent():
    # Xvfb and the game die with this script, even when ctest kills it on a timeout.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def Stop(proc):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Shot:
    """One xwd dump of the game window, read as RGB pixels."""

    def __init__(self, path):
        self.width, self.height, self.rows = read_xwd(path)

    def Pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def Save(self, path):
        write_png(path, self.width, self.height, self.rows)


def FindPlayfield(shot):
    """The top-left corner of the 85 x 160 sunken box: dark top and left edges, light bottom and
    right edges, each of one colour. Found in the picture so no theme's menu height is assumed."""
    w, h = PLAYFIELD_OUTER_W, PLAYFIELD_OUTER_H
    px = shot.Pixel
    for y in range(0, shot.height - h + 1):
        for x in range(0, shot.width - w + 1):
            dark = px(x, y)
            if px(x + w - 2, y) != dark or px(x, y + h - 2) != dark or px(x - 1, y) == dark:
                continue
            light = px(x + w - 1, y + h - 1)
            if light == dark or px(x + w - 1, y) != light or px(x, y + h - 1) != light:
                continue
            if (all(px(x + i, y) == dark for i in range(w - 1))
                    and all(px(x, y + j) == dark for j in range(h - 1))
                    and all(px(x + i, y + h - 1) == light for i in range(1, w))
                    and all(px(x + w - 1, y + j) == light for j in range(1, h))):
                return x, y
    return None


class Screen:
    """Reads the playfield and the status label out of shots of the game window."""

    def __init__(self, window, display, artifacts, tmp):
        self.window = window
        self.display = display
        self.artifacts = artifacts
        self.dump = os.path.join(tmp, "window.xwd")
        self.last = None
        self.box = None
        self.background = None

    def Take(self):
        subprocess.run(["xwd", "-silent", "-id", str(self.window), "-out", self.dump],
                       env=self.display, check=True, timeout=20)
        self.last = Shot(self.dump)
        if self.box is None:
            self.box = FindPlayfield(self.last)
            if self.box is None:
                raise StepFailed("no 85x160 playfield box found in the game window "
                                 f"({self.last.width}x{self.last.height})")
            self.background = self.Drawing(self.last, 1, 1)
        return self.last

    def Drawing(self, shot, px, py):
        x, y = self.box
        return shot.Pixel(x + PLAYFIELD_FRAME + px, y + PLAYFIELD_FRAME + py)

    def Cells(self, shot):
        """Every cell whose centre is not background, mapped to its piece type by ring and fill
        (None when the colours are not one palette entry's, as for a demo drop)."""
        cells = {}
        for cx in range(1, COLUMNS + 1):
            for cy in range(1, ROWS + 1):
                centre = self.Drawing(shot, CELL_PIXELS * cx, CELL_PIXELS * cy)
                if centre == self.background:
                    continue
                ring, fill = set(), set()
                for dx in range(-2, 3):
                    for dy in range(-2, 3):
                        colour = self.Drawing(shot, CELL_PIXELS * cx + dx, CELL_PIXELS * cy + dy)
                        (ring if max(abs(dx), abs(dy)) == 2 else fill).add(colour)
                kind = None
                if len(ring) == 1 and len(fill) == 1:
                    colours = (fill.pop(), ring.pop())
                    kind = next((t for t, entry in PALETTE.items() if entry == colours), None)
                cells[(cx, cy)] = kind
        return cells

    def LabelTextWidth(self, shot):
        """How many pixels wide the status label's text is; 0 for an empty label."""
        x0, y0 = self.box[0] + LABEL_OFFSET[0], self.box[1] + LABEL_OFFSET[1]
        columns = [i for i in range(LABEL_SIZE[0])
                   if any(shot.Pixel(x0 + i, y0 + j) not in (self.background, None)
                          for j in range(LABEL_SIZE[1]))]
        return columns[-1] - columns[0] + 1 if columns else 0

    def SaveLast(self, name):
        if self.last is not None:
            path = os.path.join(self.artifacts, name)
            self.last.Save(path)
            return path
        return None


def Describe(cells):
    if not cells:
        return "an empty playfield"
    return ", ".join(f"({x},{y}):{'?' if t is None else t}" for (x, y), t in sorted(cells.items()))


def PieceOf(cells):
    """The four cells of one palette type, or a reason why the cells are not that."""
    types = set(cells.values())
    if len(cells) != 4:
        return None, f"{len(cells)} cells instead of 4: {Describe(cells)}"
    if len(types) != 1 or None in types:
        return None, f"cells without one palette type's ring and fill: {Describe(cells)}"
    return (types.pop(), frozenset(cells)), None


def Shifted(cells, dx, dy):
    return frozenset((x + dx, y + dy) for x, y in cells)


def DisplayFree(number):
    """Whether Xvfb can take display :number. A lock whose server has died (killed, so it could
    not clean up) is free: Xvfb takes such a display over, lock and socket alike."""
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            pid = int(lock.read().strip())
    except FileNotFoundError:
        return not os.path.exists(f"/tmp/.X11-unix/X{number}")
    except (OSError, ValueError):
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except PermissionError:
        return False
    return False


class GameRun:
    def __init__(self, game, artifacts):
        self.game_path = game
        self.artifacts = artifacts
        self.tmp = tempfile.mkdtemp(prefix="quenda-e2e-")
        self.xvfb = None
        self.game = None
        self.display = None
        self.screen = None
        self.game_log = os.path.join(artifacts, "e2e-game-output.txt")
        self.logs = []

    # --- processes ---------------------------------------------------------------------------

    def StartX(self):
        for number in range(100, 200):
            if not DisplayFree(number):
                continue
            log = self.Log(os.path.join(self.tmp, f"xvfb-{number}.log"))
            self.xvfb = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                stdout=log, stderr=subprocess.STDOUT, preexec_fn=KillWithParent)
            env = dict(os.environ, DISPLAY=f":{number}")
            deadline = time.monotonic() + 20
            while self.xvfb.poll() is None and time.monotonic() < deadline:
                answer = subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if answer.returncode == 0 and self.OwnsDisplay(number):
                    self.display = env
                    return number
                time.sleep(0.1)
            Stop(self.xvfb)  # taken by someone else meanwhile, or too slow: try the next one
            self.xvfb = None
        raise StepFailed("no free X display between :100 and :199 for Xvfb")

    def OwnsDisplay(self, number):
        # Another Xvfb that won the race for this number would answer too: its lock names it.
        try:
            with open(f"/tmp/.X{number}-lock") as lock:
                return int(lock.read().strip()) == self.xvfb.pid
        except (OSError, ValueError):
            return False

    def Log(self, path):
        self.logs.append(open(path, "w"))
        return self.logs[-1]

    def StartGame(self):
        env = dict(self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.tmp)
        for name in ("WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                     "QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR"):
            env.pop(name, None)
        log = self.Log(self.game_log)
        self.game = subprocess.Popen([self.game_path], env=env, stdout=log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                     preexec_fn=KillWithParent)

    def CheckGameAlive(self):
        if self.game.poll() is not None:
            raise StepFailed(f"the game exited with status {self.game.returncode} "
                             f"(its output is in {self.game_log})")

    def WaitForCommand(self, args, timeout):
        """Runs a command that waits by itself (xdotool --sync) while watching the game."""
        proc = subprocess.Popen(args, env=self.display, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, preexec_fn=KillWithParent)
        deadline = time.monotonic() + timeout
        try:
            while proc.poll() is None:
                self.CheckGameAlive()
                if time.monotonic() > deadline:
                    raise StepFailed(f"'{' '.join(args)}' did not finish within {timeout} s")
                time.sleep(0.05)
        finally:
            Stop(proc)
        out, err = proc.communicate()
        if proc.returncode != 0:
            raise StepFailed(f"'{' '.join(args)}' failed: {err.strip()}")
        return out

    def Xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.display, check=True, timeout=30,
                       stdout=subprocess.DEVNULL)

    def Keys(self, *keys, delay_ms=15):
        self.CheckGameAlive()
        self.Xdotool("key", "--delay", str(delay_ms), *keys)

    def FindWindows(self, title):
        found = subprocess.run(["xdotool", "search", "--name", title], env=self.display,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               timeout=20)
        return found.stdout.split()

    def FindVisibleWindows(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                               env=self.display, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, timeout=20)
        return found.stdout.split()

    def Close(self):
        Stop(self.game)
        Stop(self.xvfb)
        for log in self.logs:
            log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- reading the screen ------------------------------------------------------------------

    def Poll(self, what, test, timeout=POLL_TIMEOUT_S):
        """Takes shots until test(shot) gives a result that is not None; fails after timeout
        with the last thing seen."""
        deadline = time.monotonic() + timeout
        while True:
            self.CheckGameAlive()
            shot = self.screen.Take()
            result = test(shot)
            if result is not None:
                return result
            if time.monotonic() > deadline:
                raise StepFailed(f"waited {timeout} s for {what}; last seen: "
                                 f"{Describe(self.screen.Cells(shot))}, status text "
                                 f"{self.screen.LabelTextWidth(shot)} px wide")
            time.sleep(0.03)

    def PieceNow(self, shot):
        piece, problem = PieceOf(self.screen.Cells(shot))
        if problem:
            raise StepFailed(f"the playfield shows {problem}")
        return piece

    def WaitForPiece(self, what, cells_wanted, timeout=POLL_TIMEOUT_S):
        def Test(shot):
            piece, _ = PieceOf(self.screen.Cells(shot))
            return piece if piece and piece[1] == cells_wanted else None
        return self.Poll(what, Test, timeout)

    # --- the steps ---------------------------------------------------------------------------

    def StartsInDemo(self):
        self.StartX()
        self.StartGame()
        out = self.WaitForCommand(["xdotool", "search", "--sync", "--name", WINDOW_TITLE],
                                  START_TIMEOUT_S)
        window = out.split()[0]
        self.WaitForCommand(["xdotool", "windowfocus", "--sync", window], 20)
        self.screen = Screen(window, self.display, self.artifacts, self.tmp)
        first = self.screen.Cells(self.screen.Take())

        def DropsMoved(shot):
            cells = self.screen.Cells(shot)
            return cells if cells and cells != first else None
        self.Poll("demo drops appearing and moving", DropsMoved, timeout=15)
        self.demo_text = self.screen.LabelTextWidth(self.screen.last)
        if self.demo_text == 0:
            raise StepFailed("the status label is empty while the demo runs")

    def DemoDropFallsVisibly(self):
        """About and OK start the demo over on an empty field; its first drops take many frames
        to reach the bottom row."""
        self.Keys("ctrl+a")
        deadline = time.monotonic() + POLL_TIMEOUT_S
        while not self.FindVisibleWindows(INFO_TITLE):
            self.CheckGameAlive()
            if time.monotonic() > deadline:
                raise StepFailed("no 'Info' dialog after Ctrl+A")
            time.sleep(0.02)
        info = self.FindVisibleWindows(INFO_TITLE)[0]
        self.WaitForCommand(["xdotool", "windowfocus", "--sync", info], 20)
        self.Keys("Return")
        closed = time.monotonic()
        while self.FindVisibleWindows(INFO_TITLE):  # hidden, not destroyed
            if time.monotonic() > closed + POLL_TIMEOUT_S:
                raise StepFailed("the 'Info' dialog is still open after Return")
            time.sleep(0.01)
        lowest_seen = []
        while True:
            self.CheckGameAlive()
            cells = self.screen.Cells(self.screen.Take())
            lowest = max((y for _, y in cells), default=0)
            if lowest == ROWS:
                break
            lowest_seen.append(lowest)
            if time.monotonic() > closed + 15:
                raise StepFailed(f"no demo drop reached row {ROWS} within 15 s; last seen "
                                 f"{Describe(cells)}")
        crossing = time.monotonic() - closed
        rows = sorted(set(row for row in lowest_seen if row > 0))
        if not lowest_seen:
            raise StepFailed(f"the first shot, {crossing:.3f} s after the dialog closed, already "
                             "shows a drop in the bottom row: the demo did not start over on an "
                             "empty field, or its drops fall too fast to follow")
        if len(rows) < DEMO_ROWS_SEEN or crossing < DEMO_CROSSING_S:
            raise StepFailed(f"a demo drop crossed the field in {crossing:.3f} s, seen in rows "
                             f"{rows}: too fast to follow")
        if self.screen.LabelTextWidth(self.screen.last) != self.demo_text:
            raise StepFailed("the demo text is not back in the status label after the dialog")
        # Without a window manager nobody hands the focus back from the hidden dialog.
        self.WaitForCommand(["xdotool", "windowfocus", "--sync", self.screen.window], 20)

    def NewGameShowsFirstPiece(self):
        pressed = time.monotonic()
        self.Keys("ctrl+n")

        def GameCells(shot):
            # The demo's drops have no palette ring: wait until only ringed cells remain.
            cells = self.screen.Cells(shot)
            return cells if cells and None not in cells.values() else None
        cells = self.Poll("the first piece", GameCells, timeout=POLL_TIMEOUT_S)
        seen_after = time.monotonic() - pressed
        piece, problem = PieceOf(cells)
        if problem:
            raise StepFailed(f"the first piece shows as {problem}")
        kind, where = piece
        if seen_after < FALL_INTERVAL_S * 0.7:
            raise StepFailed(f"the first piece showed {seen_after:.2f} s after Ctrl+N, "
                             f"before the first fall interval of {FALL_INTERVAL_S} s")
        if seen_after > 3.0:
            raise StepFailed(f"the first piece showed only {seen_after:.2f} s after Ctrl+N")
        top, left = min(y for _, y in where), min(x for x, _ in where)
        if top != 2:
            raise StepFailed(f"the first piece's top cell is in row {top}, not 2: "
                             f"{Describe(cells)}")
        if Shifted(SPAWN_SHAPES[kind], left, 1) != where:
            raise StepFailed(f"the first piece does not have the shape of type {kind}: "
                             f"{Describe(cells)}")
        if left not in SPAWN_COLUMNS.get(kind, range(1, 14)):
            raise StepFailed(f"a piece of type {kind} spawned with its left column {left}")
        if self.screen.LabelTextWidth(self.screen.last) != 0:
            raise StepFailed("the status label is not empty in a running game")
        self.piece = piece

    def BreakStopsTheFall(self):
        self.Keys("ctrl+b")

        def OnBreak(shot):
            return True if self.screen.LabelTextWidth(shot) else None
        self.Poll("the Break text in the status label", OnBreak)
        break_text = self.screen.LabelTextWidth(self.screen.last)
        if break_text >= self.demo_text:
            raise StepFailed(f"the status text on Break is {break_text} px wide, not narrower "
                             f"than the demo's {self.demo_text} px")
        before = self.PieceNow(self.screen.last)
        time.sleep(2 * FALL_INTERVAL_S + 0.1)
        after = self.PieceNow(self.screen.Take())
        if after != before:
            raise StepFailed(f"the piece moved during Break: {sorted(before[1])} became "
                             f"{sorted(after[1])}")
        self.piece = after

    def LeftAndRightStopAtTheWalls(self):
        # On Break the piece stays in its rows, so whole cell sets can be compared.
        kind, cells = self.piece
        left, right = min(x for x, _ in cells), max(x for x, _ in cells)
        at_left = Shifted(cells, 1 - left, 0)
        self.Keys(*["Left"] * (COLUMNS + 1))
        self.WaitForPiece("the piece at column 1 after 16 Left presses", at_left)
        self.Keys("Right")
        self.WaitForPiece("the piece one column right of the left wall after one Right",
                          Shifted(at_left, 1, 0))
        at_right = Shifted(cells, COLUMNS - right, 0)
        self.Keys(*["Right"] * (COLUMNS + 1))
        self.WaitForPiece("the piece at column 15 after 16 Right presses", at_right)
        self.Keys("Left")
        self.piece = self.WaitForPiece("the piece one column left of the right wall after one Left",
                                       Shifted(at_right, -1, 0))
        if self.piece[0] != kind:
            raise StepFailed(f"the piece changed its type from {kind} to {self.piece[0]}")

    def BreakAgainResumes(self):
        kind, cells = self.piece
        self.Keys("ctrl+b")
        fallen = Shifted(cells, 0, 1)

        def FellAndLabelEmpty(shot):
            cells_now = self.screen.Cells(shot)
            if self.screen.LabelTextWidth(shot) == 0 and fallen <= set(cells_now):
                return True
            return None
        self.Poll("the piece one row lower and an empty status label", FellAndLabelEmpty,
                  timeout=2 * FALL_INTERVAL_S + POLL_TIMEOUT_S)

    def DropOnTower(self, kind):
        self.Keys(*UPRIGHT_KEYS.get(kind, []), *["Left"] * (COLUMNS - 1),
                  *["Right"] * (TOWER_COLUMN - 1), *["Down"] * (ROWS - 1), delay_ms=4)

    def DroppedPiecesEndTheGame(self):
        # Each new piece is stood upright and dropped onto one tower in the middle: the pile
        # reaches the spawn rows after about ten pieces, and a later piece soon spawns on it.
        deadline = time.monotonic() + GAME_OVER_TIMEOUT_S
        before = self.screen.Cells(self.screen.Take())
        self.DropOnTower(self.piece[0])
        while not self.FindWindows(GAME_OVER_TITLE):
            if time.monotonic() > deadline:
                raise StepFailed(f"no 'Game Over' box within {GAME_OVER_TIMEOUT_S} s of drops; "
                                 f"last seen: {Describe(before)}")
            cells = self.screen.Cells(self.screen.Take())
            if len(cells) != len(before):
                # A new piece adds four cells; removed rows would change the count otherwise.
                new = {cell: kind for cell, kind in cells.items() if cell not in before}
                kinds = set(new.values()) if len(cells) == len(before) + 4 else set()
                self.DropOnTower(kinds.pop() if len(new) == 4 and len(kinds) == 1 else None)
            before = cells
            time.sleep(0.03)
        boxes = self.FindWindows(GAME_OVER_TITLE)
        if len(boxes) != 1:
            raise StepFailed(f"{len(boxes)} windows titled 'Game Over' instead of one")
        self.box = boxes[0]

    def NoReturnsToTheDemo(self):
        self.WaitForCommand(["xdotool", "windowfocus", "--sync", self.box], 20)
        self.Keys("n")  # the access key of the No button
        deadline = time.monotonic() + POLL_TIMEOUT_S
        while self.FindWindows(GAME_OVER_TITLE):
            self.CheckGameAlive()
            if time.monotonic() > deadline:
                raise StepFailed("the 'Game Over' box is still open after 'n' (No)")
            time.sleep(0.05)
        self.screen.Take()
        first = self.screen.Cells(self.screen.last)

        def Demo(shot):
            cells = self.screen.Cells(shot)
            if (cells and cells != first and None in cells.values()
                    and self.screen.LabelTextWidth(shot) == self.demo_text):
                return True
            return None
        self.Poll("demo drops and the demo text after No", Demo, timeout=15)

    def SaveScreen(self):
        if self.display is None:
            return None
        dump = os.path.join(self.tmp, "screen.xwd")
        done = subprocess.run(["xwd", "-silent", "-root", "-out", dump], env=self.display,
                              stderr=subprocess.DEVNULL, timeout=20)
        if done.returncode != 0:
            return None
        path = os.path.join(self.artifacts, "e2e-failure-screen.png")
        Shot(dump).Save(path)
        return path


STEPS = [
    ("1: the game starts in the demo", GameRun.StartsInDemo),
    ("1b: after the Info dialog a demo drop falls visibly", GameRun.DemoDropFallsVisibly),
    ("2: Ctrl+N shows the first piece in row 2", GameRun.NewGameShowsFirstPiece),
    ("3: Ctrl+B stops the fall", GameRun.BreakStopsTheFall),
    ("4: Left and Right move one column and stop at the walls",
     GameRun.LeftAndRightStopAtTheWalls),
    ("5: Ctrl+B again resumes the fall", GameRun.BreakAgainResumes),
    ("6: dropped pieces end the game with a 'Game Over' box", GameRun.DroppedPiecesEndTheGame),
    ("7: No in the 'Game Over' box returns to the demo", GameRun.NoReturnsToTheDemo),
]


SKIPPED = 77  # ctest's SKIP_RETURN_CODE for the end-to-end tests


def MissingDisplayTools(who):
    """None when Xvfb, xdotool and xwd are all there; otherwise the exit code for the test:
    skipped, since a package build may have no display at all, but failed on our own CI."""
    for tool in ("Xvfb", "xdotool", "xwd"):
        if shutil.which(tool) is None:
            print(f"{who}: {tool} is missing; scripts/setup.sh installs it", file=sys.stderr)
            return 1 if os.environ.get("QUENDA_REQUIRE_DISPLAY_TESTS") else SKIPPED
    return None


def RunSteps(run, steps, last_shot_name):
    """Runs the steps in order, printing each as it passes. On a failure it names the step, saves
    the last window shot and a shot of the whole screen, and returns 1; 0 when all passed. The
    run is closed in any case."""
    started = time.monotonic()
    step = "setting up"
    try:
        for step, action in steps:
            action(run)
            print(f"e2e: ok {step} ({time.monotonic() - started:.1f} s)", flush=True)
        return 0
    except (StepFailed, Interrupted, subprocess.SubprocessError, OSError) as failure:
        print(f"e2e: FAILED at step {step}: {failure}", file=sys.stderr)
        for saved in (run.screen and run.screen.SaveLast(last_shot_name), run.SaveScreen()):
            if saved:
                print(f"e2e: saved {saved}", file=sys.stderr)
        return 1
    finally:
        run.Close()


def Prepare(who, parser=None, signals=(signal.SIGTERM, signal.SIGINT)):
    """The start of every end-to-end test: reads GAME and --artifacts (and whatever else the
    parser was given), checks the display tools, makes the artifacts folder and turns the given
    signals into Interrupted, so that the X server is stopped on them. Returns (args, None), or
    (None, exit code) when the test cannot run here."""
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--artifacts", default=os.getcwd())
    args = parser.parse_args()
    missing = MissingDisplayTools(who)
    if missing is not None:
        return None, missing
    os.makedirs(args.artifacts, exist_ok=True)

    def OnSignal(number, _frame):
        raise Interrupted(f"stopped by signal {number}")
    for number in signals:
        signal.signal(number, OnSignal)
    return args, None


def main():
    args, status = Prepare("e2e")
    if args is None:
        return status
    return RunSteps(GameRun(os.path.abspath(args.game), args.artifacts), STEPS, "e2e-last-shot.png")


if __name__ == "__main__":
    sys.exit(main())
