#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Clears a row in the real game binary under a private X server (or headless sway): steers
every piece from what the screenshots show until a row is full, grabs the window as fast as xwd
(or grim) allows while that row flashes, and checks the three bars (75 x 5 pixels over the row:
yellow, cyan, yellow, about 150 ms in all) and the board after the row has gone. Where no bar
was seen and the grabs lay far enough apart for the whole flash to pass between two of them,
another row is filled.

  row_flash_e2e_test.py GAME [--compositor sway] [--artifacts DIR]

Under sway each colour must reach the compositor too: the game sends what it painted before the
flash's pauses, which its Wayland connection would otherwise keep until the flash is over.

On failure it names the step that failed and leaves shots as PNG in DIR; on success it leaves
one grabbed frame of the flash there (e2e-row-flash.png).
"""
import argparse
import os
import shutil
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps, tools  # noqa: E402
from support.board import Describe, PieceOf  # noqa: E402
from support.flash import FLASH_MS, MISSED_FLASHES, Flash, Removed  # noqa: E402
from support.picture import Picture  # noqa: E402
from support.player import Player  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.wayland import SwaySession  # noqa: E402
from support.xorg import X11Session  # noqa: E402

SESSIONS = {None: X11Session, "sway": SwaySession}

# Bounds loose enough for a loaded machine, tight enough to see a flash that is skipped,
# shortened to nothing or held many times too long.
FLASH_MIN_MS = 120
FLASH_MAX_MS = 600
DENSE_GAP_MS = 35  # frames this close together cannot miss a 50 ms bar
CAPTURE_S = 15  # the flash or the next piece comes within two fall intervals


class WatchedFlash(Flash):
    """The checks of this test on a flash."""

    def CaptureTheFlash(self):
        """Grabs the flash. Where the piece came to rest elsewhere than planned, or no bar was
        seen but two frames lay far enough apart for the whole flash to pass between them (a
        loaded machine's slow grabs), another row is filled and grabbed. Frames closer together
        than any flash lasts that show no bar before the rows have gone fail."""
        for tries in range(1, MISSED_FLASHES + 2):
            start = self._Capture()
            if start is None:
                return
            gap = self._LongestGapMs()
            _, _, now = start
            if now == Removed(self.before, self.full) and gap < FLASH_MIN_MS:
                raise StepFailed(f"the rows {self.full} went without a yellow or cyan bar over "
                                 f"row {self.flash_rows[0]} in {len(self.frames)} frames at "
                                 f"most {gap:.0f} ms apart")
            print(f"{self.Instead(start)} (frames up to {gap:.0f} ms apart)", flush=True)
            if tries <= MISSED_FLASHES:
                self.Start(*self.player.FillARow(start))
        raise StepFailed(f"no row flash seen in {MISSED_FLASHES + 1} tries")

    def _LongestGapMs(self):
        frames = self.frames
        return max((_MostApart(frames[i], frames[i + 1]) for i in range(len(frames) - 1)),
                   default=CAPTURE_S * 1000)

    def _Capture(self):
        """None once a bar was seen; else the next piece, as soon as a frame shows it over
        other blocks than the last piece fell onto (Player.NextPieceOver)."""
        # The locking tick comes within two fall intervals; grab until the bar has come and gone.
        # Only the times and what each frame showed are kept, and the first frame of the bar.
        grab = os.path.join(self.session.tmp, "grab.xwd")
        self.flash_shot = os.path.join(self.session.tmp, "flash.xwd")
        frames, bars, start = [], [], None
        until = time.monotonic() + CAPTURE_S
        after = 0  # frames without a bar since the bar went
        while after < 5 and start is None:
            if time.monotonic() > until:
                raise StepFailed(f"neither a bar over row {self.flash_rows[0]} nor the next "
                                 f"piece in {len(frames)} frames over {CAPTURE_S} s")
            self.player.game.CheckAlive()
            frames.append(self.Grab(grab))
            bars.append(self.BarIn(frames[-1]))
            if not any(bars):
                start = self.player.NextPieceOver(frames[-1], self.locked)
            frames[-1].rows = None  # only the times and the bar are kept
            if bars[-1] and not any(bars[:-1]):
                shutil.copyfile(grab, self.flash_shot)
            after = after + 1 if any(bars) and bars[-1] is None else 0
        self.frames, self.bars = frames, bars
        return start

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
        # A frame's picture was taken somewhere within its grab: each bound below takes the
        # grabs' ends that make it hold whatever the moment, so a slow grab cannot fail it.
        shown_ms = max(_LeastApart(frames[first], frames[last]), 0.0)
        if shown_ms > FLASH_MAX_MS * rows:
            raise StepFailed(f"the bars stayed at least {shown_ms:.0f} ms, not about {FLASH_MS} "
                             "ms per row")
        if first > 0 and last + 1 < len(frames):
            # The flash lay between the last frame before it and the first after it.
            around_ms = _MostApart(frames[first - 1], frames[last + 1])
            if around_ms < FLASH_MIN_MS * rows:
                raise StepFailed(f"the bars lasted at most {around_ms:.0f} ms, not about "
                                 f"{FLASH_MS} ms per row")
        gaps = [_MostApart(frames[i], frames[i + 1])
                for i in range(max(first - 1, 0), min(last + 1, len(frames) - 1))]
        if gaps and max(gaps) < DENSE_GAP_MS and order != wanted:
            raise StepFailed(f"frames every {max(gaps):.0f} ms or less saw only {order}")
        self.flash_note = (f"{rows} row(s) at {self.flash_rows}: {order} for at least "
                           f"{shown_ms:.0f} ms in {last - first + 1} of {len(frames)} frames, at "
                           f"most {max(gaps, default=0):.0f} ms apart")
        if order[0] != wanted[0]:
            return
        # While the first bar shows, everything but its row shows the board before removal.
        shot = Picture.Read(self.flash_shot)
        shot.Save(os.path.join(self.session.artifacts, "e2e-row-flash.png"))
        row = self.flash_rows[0]
        cells = {c: k for c, k in self.player.Cells(shot).items() if c[1] != row}
        expected = {c: k for c, k in self.before.items() if c[1] != row}
        if cells != expected:
            raise StepFailed(f"during the flash the board shows {Describe(cells)}, "
                             f"not {Describe(expected)}")

    def CheckTheBoardAfter(self):
        shifted = Removed(self.before, self.full)

        def Test(shot):
            cells = self.player.Cells(shot)
            if any(cells.get(c) != k for c, k in shifted.items()):
                return None
            piece, _ = PieceOf({c: k for c, k in cells.items() if c not in shifted})
            return cells if piece else None
        try:
            self.player.Poll(f"the board with rows {self.full} removed and a new piece", Test)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; expected the blocks {Describe(shifted)}") from None


def _MostApart(earlier, later):
    """The longest the pictures of two frames can lie apart, in ms: from the start of the one
    grab to the end of the later."""
    return (later.ended - earlier.started) * 1000


def _LeastApart(earlier, later):
    """The shortest: from the end of the one grab to the start of the later."""
    return (later.started - earlier.ended) * 1000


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


class Run:
    def __init__(self, args):
        self.args = args
        self.session = SESSIONS[args.compositor](args.artifacts)
        self.player = Player(self.session)
        self.flash = WatchedFlash(self.session, self.player)

    def StartsInDemo(self):
        self.session.Start()
        self.player.Launch(self.args.game)

    def FillARow(self):
        self.player.Keys("ctrl+n")
        self.flash.Start(*self.player.FillARow())


STEPS = [
    ("1: the game starts", Run.StartsInDemo),
    ("2: from Ctrl+N on, steered pieces fill a row", Run.FillARow),
    ("3: the row flashes", lambda run: run.flash.CaptureTheFlash()),
    ("4: the bars are yellow, cyan, yellow over each full row for about 150 ms",
     lambda run: run.flash.CheckTheBars()),
    ("5: the full rows are gone and the rows above moved down",
     lambda run: run.flash.CheckTheBoardAfter()),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compositor", choices=("sway",))
    args, status = steps.Prepare("e2e", parser, lambda args: SESSIONS[args.compositor].TOOLS)
    if args is None:
        return status
    try:
        run = Run(args)
    except tools.Unavailable as reason:
        return steps.SkipOrFail("e2e", str(reason))
    try:
        status = steps.RunSteps(STEPS, run, lambda: run.player.SaveShots("e2e-row-flash"))
    finally:
        run.session.Close()
    if status == 0:
        print(f"e2e: the flash: {run.flash.flash_note}", flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
