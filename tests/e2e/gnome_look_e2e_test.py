#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Looks at the game on GNOME's Wayland session as a player would (headless mutter with its own
Xwayland, the session's variables as GNOME sets them, no QT_QPA_PLATFORM): the game opens on
XWayland, so mutter draws every frame from the window's hints: the game window can be closed and
minimised but not maximised; Info and the boxes have no minimise or maximise, Info no close button
either (the boxes' close is their No); every title is drawn whole; a click on the game window
while Info is open leaves the keyboard with Info. At a desktop scale of 2 (Xft.dpi 192, as GNOME
gives X programs) the window is twice as large and the playfield crisp: every pixel of it a 2 by 2
block of one colour. With an X display that does not answer, the game opens on Wayland instead.

  gnome_look_e2e_test.py GAME [--artifacts DIR] [--shots DIR]

The screen is read through mutter's screen cast (PipeWire). --shots saves gnome.png (the game
window), gnome-info.png (Info over it) and gnome@2x.png (the window's inside at scale 2) for
the documentation. On failure the last shots are left in DIR.
"""
import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps  # noqa: E402
from support.board import (PLAYFIELD_OUTER_H, PLAYFIELD_OUTER_W,  # noqa: E402
                           FindPlayfield)
from support.gnome import GnomeSession  # noqa: E402
from support.picture import Picture  # noqa: E402
from support.player import (BOX_TIMEOUT_S, INFO_TITLE, POLL_TIMEOUT_S,  # noqa: E402
                            START_TIMEOUT_S, WINDOW_TITLE, Player)
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402
from support.wayland import ProtocolLog  # noqa: E402
from support.xorg import FIRST_DISPLAY, LAST_DISPLAY, DisplayFree  # noqa: E402

NO_MINIMISE_OR_MAXIMISE = {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                           "_NET_WM_ACTION_MAXIMIZE_VERT"}
CLOSE = "_NET_WM_ACTION_CLOSE"
GAME_WINDOW_SIZE = (234, 195)  # the client area at scale 1, as the layout gives it
INK_CONTRAST = 96  # a title bar pixel this much darker than the bar is text or a button
EDGE = 6  # the columns at either end of a title bar that are the frame's edge, never ink
TITLE_MARGIN = 10  # the least room a whole title leaves at either end of its space
CLICK_HANDLED_S = 0.3


def Actions(session, window):
    return {a.strip() for a in session.Property(window, "_NET_WM_ALLOWED_ACTIONS").split(",")}


def InkRuns(screen, rect, top):
    """The runs of columns of the title bar (the frame's top `top` rows) that hold ink: pixels
    much darker than the bar's own colour, which its left end shows. Only the middle half of the
    bar's height is read, clear of its rounded corners and of the line under it, and nothing of
    the frame's edges and shadow; columns are counted from the frame's left edge."""
    x0, y0, width, _ = rect
    bar = screen.Pixel(x0 + 4, y0 + top // 2)
    columns = [False] * EDGE
    for x in range(x0 + EDGE, x0 + width - EDGE):
        column = [screen.Pixel(x, y) for y in range(y0 + top // 4, y0 + top * 3 // 4)]
        columns.append(any(p and sum(bar) - sum(p) > INK_CONTRAST for p in column))
    runs, start = [], None
    for i, inked in enumerate(columns + [False]):
        if inked and start is None:
            start = i
        elif not inked and start is not None:
            runs.append((start, i))
            start = None
    # Letters of one word and the words of a title sit a few columns apart: one run.
    merged = []
    for run in runs:
        if merged and run[0] - merged[-1][1] <= 8:
            merged[-1] = (merged[-1][0], run[1])
        else:
            merged.append(run)
    return merged


class Look:
    def __init__(self, args):
        self.args = args
        self.session = GnomeSession(args.artifacts)
        self.player = Player(self.session)
        self.screen = None

    def Screen(self):
        self.screen = self.session.ScreenShot()
        if self.screen is None:
            raise StepFailed("mutter's screen cast gave no picture")
        return self.screen

    def TitleBar(self, window):
        rect = self.session.FrameRect(window)
        top = int(self.session.Property(window, "_NET_FRAME_EXTENTS").split(",")[2])
        if top < 20:
            raise StepFailed(f"the window's frame has a top of {top} px: mutter drew no title "
                             "bar")
        return rect, top

    def CheckTitle(self, window, buttons):
        """The title and `buttons` more runs of ink in the title bar, the title whole: clear of
        the frame's edges and of the buttons, as a title cut at its end would not be. mutter
        animates a window onto the screen, so the shots are read until the bar has settled."""
        rect, top = self.TitleBar(window)
        problem = [None]

        def Settled():
            problem[0] = self.TitleProblem(InkRuns(self.Screen(), rect, top), rect, buttons)
            return problem[0] is None
        WaitUntil(lambda: f"the title bar of {self.session.Property(window, '_NET_WM_NAME')} to "
                  f"be right (it {problem[0]})", Settled, POLL_TIMEOUT_S, 0.05)

    @staticmethod
    def TitleProblem(runs, rect, buttons):
        if len(runs) != 1 + buttons:
            return f"holds {len(runs)} runs of ink (title and buttons), not {1 + buttons}: {runs}"
        title = runs[0]
        end = runs[1][0] if buttons else rect[2] - EDGE
        if title[0] < EDGE + TITLE_MARGIN or end - title[1] < TITLE_MARGIN:
            return f"has its title in columns {title} of {rect[2]} (buttons from {end}): cut"
        return None

    def OpensOnXWaylandWithMuttersFrame(self):
        self.session.Start()
        self.player.Launch(self.args.game)  # found by its X title, so it is an X window
        size = self.player.last.width, self.player.last.height
        if size != GAME_WINDOW_SIZE:
            raise StepFailed(f"the game window is {size}, not {GAME_WINDOW_SIZE}")
        self.TitleBar(self.player.window)

    def GameWindowCanBeClosedAndMinimisedNotMaximised(self):
        actions = Actions(self.session, self.player.window)
        if not {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE"} <= actions:
            raise StepFailed(f"the game window allows only {sorted(actions)}")
        if actions & {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}:
            raise StepFailed(f"the fixed-size game window can be maximised: {sorted(actions)}")
        # GNOME's title bars show the close button alone.
        self.CheckTitle(self.player.window, buttons=1)
        self.SaveShot("gnome.png", self.player.window)

    def InfoHasNoButtonsAndItsWholeTitle(self):
        self.player.Keys("ctrl+a")
        self.info = self.player.WaitForBox(INFO_TITLE)
        self.WaitForFrame(self.info)
        self.CheckBox(self.info, NO_MINIMISE_OR_MAXIMISE | {CLOSE}, buttons=0)
        self.SaveShot("gnome-info.png", self.player.window, self.info)

    def SaveShot(self, name, *windows):
        """The windows in their frames, from the last screen shot, for the documentation."""
        if self.args.shots:
            path = os.path.join(self.args.shots, name)
            self.Crop(self.screen, *[self.session.FrameRect(w) for w in windows]).Save(path)
            print(f"gnome-look: saved {path}", flush=True)

    def ClickOnTheGameWindowLeavesTheKeyboardWithInfo(self):
        gx, gy, gw, gh = self.session.FrameRect(self.player.window)
        ix, iy, iw, ih = self.session.FrameRect(self.info)
        # A point of the game window that Info does not cover: below it, or beside it.
        x, y = (gx + gw // 2, (iy + ih + gy + gh) // 2) if iy + ih < gy + gh - 4 else \
            ((ix + iw + gx + gw) // 2, gy + gh // 2)
        self.session._Run("xdotool", "mousemove", str(x), str(y), "click", "1")
        # The keyboard must stay where it is: no event tells that mutter is done with the click,
        # so it is given the time a click takes on a loaded machine many times over.
        time.sleep(CLICK_HANDLED_S)
        self.player.Keys("Return")
        self.player.WaitUntilGone(INFO_TITLE)

    def BoxesHaveNoButtonsAndTheirWholeTitles(self):
        self.player.FirstPiece()
        for keys, title in (("ctrl+n", "^New Game$"), ("ctrl+s", "^Stop Game$")):
            self.player.Keys(keys)
            box = self.player.WaitForBox(title, BOX_TIMEOUT_S)
            self.WaitForFrame(box)
            # A question's close button answers No, as everywhere.
            self.CheckBox(box, NO_MINIMISE_OR_MAXIMISE, buttons=1)
            self.player.Keys("Escape")
            self.player.WaitUntilGone(title)

    def CheckBox(self, box, ruled_out, buttons):
        allowed = Actions(self.session, box) & ruled_out
        if allowed:
            raise StepFailed(f"{self.session.Property(box, '_NET_WM_NAME')} allows "
                             f"{sorted(allowed)}")
        self.CheckTitle(box, buttons)

    def WaitForFrame(self, window):
        """Until mutter has framed the window (its frame extents are set)."""
        WaitUntil(f"mutter to frame window {window}",
                  lambda: self.session.Property(window, "_NET_FRAME_EXTENTS"), BOX_TIMEOUT_S)

    @staticmethod
    def Crop(screen, *rects):
        left = max(0, min(r[0] for r in rects) - 8)
        top = max(0, min(r[1] for r in rects) - 8)
        right = min(screen.width, max(r[0] + r[2] for r in rects) + 8)
        bottom = min(screen.height, max(r[1] + r[3] for r in rects) + 8)
        return Picture(right - left, bottom - top,
                       [row[3 * left:3 * right] for row in screen.rows[top:bottom]])

    def CrispAtScaleTwo(self):
        self.session.Close()
        self.session = GnomeSession(self.args.artifacts)
        self.player = Player(self.session)
        self.session.Start()
        # What GNOME's settings daemon tells X programs at 200 %.
        self.session._Run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                          "RESOURCE_MANAGER", "Xft.dpi:\t192\n")
        game = self.session.StartGame(self.args.game)
        window = self.session.WaitForWindow(WINDOW_TITLE, START_TIMEOUT_S, game)
        self.session.Focus(window)
        wanted = (2 * GAME_WINDOW_SIZE[0], 2 * GAME_WINDOW_SIZE[1])
        shots = [None]

        def Playfield():
            shot = shots[0] = self.session.Shot(window)
            if (shot.width, shot.height) != wanted:
                return None
            # Each pixel of the layout is a 2 by 2 block: one of each block is the picture at
            # scale 1, where the playfield is found as always.
            return FindPlayfield(Picture(shot.width // 2, shot.height // 2,
                                         [b"".join(row[i:i + 3] for i in range(0, len(row), 6))
                                          for row in shot.rows[::2]]))
        box = WaitUntil(lambda: f"a playfield in a shot at scale 2 of the window {wanted} (the "
                        f"last was {shots[0].width} x {shots[0].height})", Playfield,
                        POLL_TIMEOUT_S, 0.05)
        shot = shots[0]
        self.player.last = shot
        if self.args.shots:
            path = os.path.join(self.args.shots, "gnome@2x.png")
            shot.Save(path)
            print(f"gnome-look: saved {path}", flush=True)
        bx, by = box
        for y in range(2 * by, 2 * (by + PLAYFIELD_OUTER_H), 2):
            for x in range(2 * bx, 2 * (bx + PLAYFIELD_OUTER_W), 2):
                block = {shot.Pixel(x + dx, y + dy) for dx in (0, 1) for dy in (0, 1)}
                if len(block) != 1:
                    raise StepFailed(f"the playfield is blurred at scale 2: the block at "
                                     f"({x}, {y}) holds {sorted(block)}")

    def OnWaylandWhenTheXDisplayDoesNotAnswer(self):
        """A GNOME session whose X display is gone: the game opens on Wayland all the same, as
        its own Wayland traffic shows (mutter lists no Wayland window without the shell)."""
        # A number no server holds, from the top of the range the X sessions start from the bottom.
        dead = next(n for n in range(LAST_DISPLAY, FIRST_DISPLAY, -1) if DisplayFree(n))
        game = self.session.StartGame(self.args.game,
                                      env={"DISPLAY": f":{dead}", "WAYLAND_DEBUG": "client"})
        protocol = ProtocolLog(game.log)
        WaitUntil("a Wayland window of the game",
                  lambda: "Quenda Stapelo" in protocol.Update().toplevels.values(),
                  START_TIMEOUT_S, 0.05, game.CheckAlive)
        game.Stop()


STEPS = [
    ("1: the game opens on XWayland, in mutter's frame", Look.OpensOnXWaylandWithMuttersFrame),
    ("2: the game window has close and minimise, no maximise, and its whole title",
     Look.GameWindowCanBeClosedAndMinimisedNotMaximised),
    ("3: Info has no minimise, maximise or close, and its whole title",
     Look.InfoHasNoButtonsAndItsWholeTitle),
    ("4: a click on the game window leaves the keyboard with Info",
     Look.ClickOnTheGameWindowLeavesTheKeyboardWithInfo),
    ("5: the New Game and Stop Game boxes have no minimise or maximise, and their whole titles",
     Look.BoxesHaveNoButtonsAndTheirWholeTitles),
    ("6: at scale 2 the window is twice as large and the playfield crisp", Look.CrispAtScaleTwo),
    ("7: with no answer from the X display the game opens on Wayland",
     Look.OnWaylandWhenTheXDisplayDoesNotAnswer),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shots", help="folder for the pictures of the documentation")
    args, status = steps.Prepare("gnome-look", parser, GnomeSession.TOOLS, GnomeSession.MODULES)
    if args is None:
        return status
    look = Look(args)
    try:
        return steps.RunSteps(STEPS, look, lambda: look.player.SaveShots("gnome-look"),
                              "gnome-look")
    finally:
        look.session.Close()


if __name__ == "__main__":
    sys.exit(main())
