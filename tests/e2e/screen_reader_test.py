#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in the real game window, read over AT-SPI.

Runs the game under its own X server and its own D-Bus session (which starts the accessibility
bus on demand) and walks the window's accessibility tree: the playfield is a named picture whose
description follows the game, and each counter is named after its caption and labelled by it.
Skipped (exit 77) where the AT-SPI bindings or the display tools are missing.

  screen_reader_test.py GAME [--artifacts DIR]
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps  # noqa: E402
from support.player import WINDOW_TITLE  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402
from support.xorg import X11Session  # noqa: E402

DEMO = "Demo: coloured drops fall while no game runs"
GAME = "Game in progress: the board and the falling piece"
TREE_TIMEOUT_S = 20
DEMO_CAPTION = "! Demo-Mode !"
# The layout's control names (lblDemo, Label1, Picture1, cmdOK, ...): never what a player hears.
CONTROL_NAME = re.compile(r"(lbl|Label|Picture|cmd|Line|frm|mnu)[A-Z0-9]\w*")


def WaitFor(what, find, seconds=TREE_TIMEOUT_S, game=None):
    return WaitUntil(what, find, seconds, 0.1, game and game.CheckAlive)


def Walk(node):
    yield node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield from Walk(child)


class Run:
    def __init__(self, args):
        self.args = args
        self.session = X11Session(args.artifacts)
        self.failures = []

    def Check(self, condition, message):
        print(("ok   " if condition else "FAIL ") + message, flush=True)
        if not condition:
            self.failures.append(message)

    def GameOnTheBus(self):
        self.session.Start()
        # This process reads the tree over the same private bus as the game.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.session.bus_address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        from gi.repository import Atspi
        self.Atspi = Atspi
        self.game = self.session.StartGame(self.args.game,
                                           env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})

        def FindApp():
            desktop = Atspi.get_desktop(0)
            for index in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(index)
                if app is not None and app.get_process_id() == self.game.pid:
                    return app
            return None
        app = WaitFor("the game on the accessibility bus", FindApp, game=self.game)
        self.nodes = WaitFor("the playfield in the tree", lambda: (
            lambda found: found if any(n.get_name() == "Playfield" for n in found) else None)(
                list(Walk(app))), game=self.game)

    def PlayfieldAndCounters(self):
        Atspi = self.Atspi
        nodes = self.nodes
        self.playfield = next(n for n in nodes if n.get_name() == "Playfield")
        self.Check(self.playfield.get_role() == Atspi.Role.IMAGE,
                   f"the playfield is an image (it is a {self.playfield.get_role_name()})")
        self.Check(self.playfield.get_description() == DEMO,
                   f"at start the playfield shows the demo ({self.playfield.get_description()!r})")
        names = [n.get_name() for n in nodes]
        by_control_name = [name for name in names if CONTROL_NAME.fullmatch(name)]
        self.Check(DEMO_CAPTION in names,
                   f"the demo's caption is read as it shows: {DEMO_CAPTION!r}")
        self.Check(not by_control_name, f"no control is read by its name ({by_control_name})")
        for caption, value in (("Rows", "0"), ("Level", "1")):
            counters = [n for n in nodes if n.get_name() == caption and n.get_description()]
            self.Check(len(counters) == 1, f"one counter is named {caption!r}")
            if not counters:
                continue
            counter = counters[0]
            self.Check(counter.get_description() == value,
                       f"{caption!r} reads {value!r} ({counter.get_description()!r})")
            labels = [relation.get_target(0).get_name()
                      for relation in counter.get_relation_set()
                      if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY]
            self.Check(labels == [caption], f"{caption!r} is labelled by its caption ({labels})")

    def NewGameShowsInTheDescription(self):
        window = self.session.WaitForWindow(WINDOW_TITLE, TREE_TIMEOUT_S, self.game,
                                            visible_only=True)
        self.session.Focus(window)
        self.session.Keys("ctrl+n")
        try:
            WaitFor("the playfield to show the game",
                    lambda: self.playfield.get_description() == GAME, game=self.game)
            self.Check(True, "after Ctrl+N the playfield shows the game")
        except StepFailed:
            self.Check(False, f"after Ctrl+N the playfield shows the game "
                              f"({self.playfield.get_description()!r})")
        names = [n.get_name() for n in self.nodes]
        self.Check(DEMO_CAPTION not in names and not any(CONTROL_NAME.fullmatch(n) for n in names),
                   f"in a game the empty status line is read as nothing ({names})")
        if self.failures:
            raise StepFailed(f"{len(self.failures)} check(s) failed")


STEPS = [
    ("1: the game is on the accessibility bus with its playfield", Run.GameOnTheBus),
    ("2: the playfield and the counters are named and labelled", Run.PlayfieldAndCounters),
    ("3: after Ctrl+N the description follows the game", Run.NewGameShowsInTheDescription),
]


def main():
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError) as missing:
        return steps.SkipOrFail("screen-reader",
                                f"no AT-SPI bindings ({missing}); python3-pyatspi has them")
    args, status = steps.Prepare("screen-reader", tools=steps.X11_TOOLS)
    if args is None:
        return status
    run = Run(args)
    try:
        return steps.RunSteps(STEPS, run, who="screen-reader")
    finally:
        run.session.Close()


if __name__ == "__main__":
    sys.exit(main())
