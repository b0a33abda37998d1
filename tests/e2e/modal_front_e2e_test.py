#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A box or the Info dialog cannot be lost under sway: with the New Game box or Info open, a
click on the game window, and the box moved to sway's scratchpad, each leave the box (or a new
window of it) in front of the game window, shown, with the keyboard, so that the key that answers
it works: Escape says No to the box and the game goes on, Return presses Info's OK.

sway 1.7 only marks a window urgent when its client asks to activate it, so the game shows the
box again as a new window, which sway focuses; the test sees that in sway's tree: the focused
window is the box, it is visible, and it lies above the game window.

  modal_front_e2e_test.py GAME [--artifacts DIR]
"""
import json
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps, tools  # noqa: E402
from support.player import (BOX_TIMEOUT_S, INFO_TITLE, POLL_TIMEOUT_S, Player,  # noqa: E402
                            WINDOW_TITLE)
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402
from support.wayland import SwaySession  # noqa: E402

NEW_GAME_TITLE = "^New Game$"
# What opens each, and the key that answers it once it is back.
OPENERS = {NEW_GAME_TITLE: ("ctrl+n", "Escape"), INFO_TITLE: ("ctrl+a", "Return")}


class Test:
    def __init__(self, session, game):
        self.session = session
        self.player = Player(session)
        self.game = game

    def Windows(self):
        """Every window of the tree: title -> (con id, focused, visible, stacking place)."""
        found = {}

        def Walk(node, place=0):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found[node.get("name") or ""] = (str(node["id"]), node.get("focused"),
                                                 node.get("visible"), place)
            for index, child in enumerate(node.get("nodes", []) + node.get("floating_nodes", [])):
                Walk(child, index)
        Walk(json.loads(self.session.Msg("-t", "get_tree")))
        return found

    def InFront(self, title):
        """The box's con id once it is focused, shown and above the game window, else None."""
        windows = self.Windows()
        box, window = windows.get(title.strip("^$")), windows.get(WINDOW_TITLE.strip("^$"))
        if box is None or window is None or not box[1] or not box[2] or box[3] <= window[3]:
            return None
        return box[0]

    def Click(self, x, y):
        for command in (f"seat seat0 cursor set {x} {y}", "seat seat0 cursor press button1",
                        "seat seat0 cursor release button1"):
            self.session.Command(command)

    def ClickOnTheGameWindow(self, box):
        """A click on a corner of the game window that the box does not cover."""
        left, top, width, height = self.session.Rect(self.player.window)
        b_left, b_top, b_width, b_height = self.session.Rect(box)
        for x, y in ((left + 4, top + height - 4), (left + width - 4, top + height - 4),
                     (left + 4, top + 4), (left + width - 4, top + 4)):
            if not (b_left <= x < b_left + b_width and b_top <= y < b_top + b_height):
                self.Click(x, y)
                return
        raise StepFailed("the box covers every corner of the game window")

    def MoveToTheScratchpad(self, box):
        self.session.Command(f"[con_id={box}] move scratchpad")

    def Case(self, title, strand):
        opener, answer = OPENERS[title]
        self.player.Launch(self.game)
        try:
            self.player.Keys("ctrl+n")  # a game runs: the New Game box asks, Info pauses it
            self.player.Keys(opener)
            WaitUntil(f"the window titled {title} in front with the keyboard",
                      lambda: self.InFront(title), BOX_TIMEOUT_S, 0.05, self.player.game.CheckAlive)
            box = self.player.WaitForBox(title)
            strand(box)
            WaitUntil(lambda: f"the window titled {title} back in front with the keyboard "
                              f"(sway's windows: {self.Windows()})",
                      lambda: self.InFront(title), BOX_TIMEOUT_S, 0.05,
                      self.player.game.CheckAlive)
            self.player.Keys(answer)
            self.player.WaitUntilGone(title)
            WaitUntil("the keyboard back in the game window",
                      lambda: self.Windows()[WINDOW_TITLE.strip("^$")][1], POLL_TIMEOUT_S, 0.05,
                      self.player.game.CheckAlive)
        finally:
            self.player.game.Stop()

    def Steps(self):
        found = []
        for name, title in (("the New Game box", NEW_GAME_TITLE), ("Info", INFO_TITLE)):
            found.append((f"{name} comes back after a click on the game window",
                          lambda _, title=title: self.Case(title, self.ClickOnTheGameWindow)))
            found.append((f"{name} comes back out of the scratchpad",
                          lambda _, title=title: self.Case(title, self.MoveToTheScratchpad)))
        return found


def main():
    args, status = steps.Prepare("modal-front-e2e", tools=SwaySession.TOOLS)
    if args is None:
        return status
    try:
        session = SwaySession(args.artifacts)
        session.Start()
    except tools.Unavailable as reason:
        return steps.SkipOrFail("modal-front-e2e", str(reason))
    try:
        return steps.RunSteps(Test(session, args.game).Steps(), None, who="modal-front-e2e")
    finally:
        session.Close()


if __name__ == "__main__":
    sys.exit(main())
