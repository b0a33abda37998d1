#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A box or the Info dialog cannot be lost: with the New Game box or Info open, whatever the
desktop lets a player do to it leaves the box (or a new window of it) in front of the game
window, shown, with the keyboard, so that the key that answers it works: Escape says No to the
box and the game goes on, Return presses Info's OK.

- sway: a click on the game window, and the box moved to sway's scratchpad. sway 1.7 only marks
  a window urgent when its client asks to activate it, so the game shows the box again as a new
  window, which sway focuses. Seen in sway's tree: the focused window is the box, it is visible,
  and it lies above the game window.
- KWin (Wayland): the box dragged aside and a click on the game window, and the box minimised,
  as by its title bar's button (KWin puts one on every box; its caption there is the title and
  more). KWin 5.27 knows no modal Wayland window, so it hands the keyboard to the game window;
  the game brings the box back at once with the keyboard; the time it was away is printed. Seen
  in the game's own Wayland traffic: the box has the keyboard (KWin keeps it above its parent).
- mutter on its own (Wayland, no Xwayland): the box moved aside by mutter's own key (Alt+F7 and
  the arrows, as a player moves a window without the mouse) and a click on the game window,
  where mutter gives the game window the keyboard; and the box minimised by mutter's key
  (Super+H; Qt's own frame there draws a minimise button too). mutter does not activate the box
  when the game asks, so the game shows it again. Seen in the game's Wayland traffic; the
  windows' places come from mutter's screen cast.
- X11 under openbox: a click on the game window, and the box minimised by its title bar's
  button (openbox iconifies the game window with it) and then the game window picked again, as
  from a task list: both come back, the box in front. Seen in X: the box has the input focus,
  it is viewable, and it lies above the game window in the window manager's stacking list.

  modal_front_e2e_test.py GAME [--desktop sway|openbox|kwin|mutter] [--artifacts DIR]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import children, kwin, steps, tools  # noqa: E402
from support.player import (BOX_TIMEOUT_S, INFO_TITLE, POLL_TIMEOUT_S, Player,  # noqa: E402
                            WINDOW_TITLE)
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402
from support.mutter_screen import MutterScreenSession  # noqa: E402
from support.wayland import SwaySession  # noqa: E402
from support.wayland_player import BlindPlayer  # noqa: E402
from support.xorg import X11Session  # noqa: E402

NEW_GAME_TITLE = "^New Game$"
LIGHT = 150  # a pixel with every channel above this is a window's, not mutter's background
# What opens each, and the key that answers it once it is back.
OPENERS = {NEW_GAME_TITLE: ("ctrl+n", "Escape"), INFO_TITLE: ("ctrl+a", "Return")}


class Sway:
    """The windows as sway's tree has them, and what a player does to a box there."""
    session_kind = SwaySession

    def __init__(self, session):
        self.session = session

    def Windows(self):
        """Every window: title -> (con id, focused, visible, stacking place)."""
        found = {}

        def Walk(node, place=0):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found[node.get("name") or ""] = (str(node["id"]), node.get("focused"),
                                                 node.get("visible"), place)
            for index, child in enumerate(node.get("nodes", []) + node.get("floating_nodes", [])):
                Walk(child, index)
        Walk(json.loads(self.session.Msg("-t", "get_tree")))
        return found

    def Rect(self, window):
        return self.session.Rect(window)

    def Click(self, x, y):
        for command in (f"seat seat0 cursor set {x} {y}", "seat seat0 cursor press button1",
                        "seat seat0 cursor release button1"):
            self.session.Command(command)

    def MoveToTheScratchpad(self, _test, box):
        self.session.Command(f"[con_id={box}] move scratchpad")

    def Strandings(self):
        return [("a click on the game window", ClickOnTheGameWindow),
                ("the box moved to the scratchpad", self.MoveToTheScratchpad)]


class Openbox:
    """An X server with openbox managing it: the windows as X and openbox have them, and what a
    player does to a box there."""
    session_kind = X11Session

    def __init__(self, session):
        self.session = session
        self.wm = children.Spawn(["openbox", "--sm-disable"], env=session.Environment(),
                                 stdout=session.Log("openbox.log"),
                                 stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
        WaitUntil("openbox to manage the screen", lambda: "window id" in self.Root(
            "_NET_SUPPORTING_WM_CHECK"), BOX_TIMEOUT_S, 0.05, self._CheckRunning)

    def _CheckRunning(self):
        if self.wm.poll() is not None:
            raise StepFailed(f"openbox exited with status {self.wm.returncode}")

    def Root(self, atom):
        return self.session._Run("xprop", "-root", atom, check=False)

    def Windows(self):
        """Every client window: title -> (id, focused, viewable, stacking place)."""
        stacking = [int(number, 16) for number in
                    re.findall(r"0x[0-9a-f]+", self.Root("_NET_CLIENT_LIST_STACKING"))]
        focus = int(self.session._Run("xdotool", "getwindowfocus", check=False).strip() or 0)
        found = {}
        for place, window in enumerate(stacking):
            name = self.session._Run("xdotool", "getwindowname", str(window), check=False).strip()
            viewable = "IsViewable" in self.session._Run("xwininfo", "-id", str(window),
                                                         check=False)
            found[name] = (str(window), window == focus, viewable, place)
        return found

    def Rect(self, window):
        """xwininfo's absolute corner: xdotool's geometry is off by the frame under openbox."""
        info = self.session._Run("xwininfo", "-id", str(window))
        return tuple(int(re.search(rf"{key}:\s*(-?\d+)", info)[1]) for key in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def Click(self, x, y):
        self.session._Run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def MinimiseThenPickTheGameWindow(self, test, box):
        # What the title bar's minimise button asks of openbox (WM_CHANGE_STATE to Iconic).
        self.session._Run("xdotool", "windowminimize", "--sync", box)
        game = test.player.window
        WaitUntil("openbox to iconify the game window with the box",
                  lambda: not test.Windows()[WINDOW_TITLE.strip("^$")][2], BOX_TIMEOUT_S, 0.05)
        # What a task list asks for (_NET_ACTIVE_WINDOW from a pager).
        self.session._Run("xdotool", "windowactivate", str(game))

    def Strandings(self):
        return [("a click on the game window", ClickOnTheGameWindow),
                ("the box minimised, then the game window picked",
                 self.MinimiseThenPickTheGameWindow)]


class KWin:
    """KWin, headless: the windows as the game's Wayland traffic has them, a click and a
    minimise."""
    session_kind = kwin.KWinSession
    player_kind = BlindPlayer
    MINIMISE_SCRIPT = """\
for (const window of workspace.clientList()) {
  if (window.caption.startsWith(%s)) window.minimized = true;
}
"""
    # The game window's frame to a place of the screen the test knows, the box (which KWin puts
    # over its middle) well clear of it, as a player drags it aside; then the game window
    # activated, as a task bar does, which shows in the game's traffic that the script has run.
    PLACE_SCRIPT = """\
let game = null;
for (const window of workspace.clientList()) {
  const frame = window.frameGeometry;
  if (window.caption.startsWith(%s)) {
    window.frameGeometry = {x: %d, y: %d, width: frame.width, height: frame.height};
    game = window;
  } else if (window.caption.startsWith(%s)) {
    window.frameGeometry = {x: %d, y: %d, width: frame.width, height: frame.height};
  }
}
if (game) workspace.activeClient = game;
"""
    GAME_AT, BOX_AT = (40, 40), (600, 300)
    # Inside the game window's frame, however tall its title bar: the window is 234 x 195.
    CLICK_AT = (GAME_AT[0] + 100, GAME_AT[1] + 120)

    def __init__(self, session):
        self.session = session

    def Windows(self):
        return TracedWindows(self.session)

    def Minimise(self, test, box):
        # The box may be back before a poll sees it gone: the game window's keyboard enter, which
        # KWin gives it with the box's minimise, is what tells that the script has run.
        GameWindowActivatedThenTheBoxBack(
            self.session, "KWin to minimise the box (the game window gets the keyboard)",
            test.player.window, box, lambda: self.session.RunScript(
                self.MINIMISE_SCRIPT % kwin.JsString(self.session.Title(box))))

    def ClickOnTheGameWindow(self, test, box):
        window = test.player.window
        GameWindowActivatedThenTheBoxBack(
            self.session, "KWin's script to move the box aside and activate the game window",
            window, box, lambda: self.session.RunScript(self.PLACE_SCRIPT % (
                kwin.JsString(self.session.Title(window)), *self.GAME_AT,
                kwin.JsString(self.session.Title(box)), *self.BOX_AT)))
        GameWindowActivatedThenTheBoxBack(
            self.session, "KWin to give the game window the keyboard on the click", window, box,
            lambda: self.session.Click(*self.CLICK_AT))

    def Strandings(self):
        return [("the box dragged aside and a click on the game window",
                 self.ClickOnTheGameWindow), ("the box minimised", self.Minimise)]


class Mutter:
    """mutter on its own, headless, with its screen cast: the windows as the game's Wayland
    traffic has them, their places from the screen, the box moved by mutter's keyboard move and
    a click through its remote desktop, and a minimise by mutter's key."""
    session_kind = MutterScreenSession
    player_kind = BlindPlayer
    # mutter's keyboard move takes a window 10 pixels at an arrow: well clear of the game window.
    MOVE_RIGHT = 45

    def __init__(self, session):
        self.session = session

    def Windows(self):
        return TracedWindows(self.session)

    def LitRuns(self):
        """The screen's runs of columns with a window in them, each as (left, top, width,
        height) of what is lit in it: the windows' light grey against mutter's dark blue
        background."""
        shot = self.session.ScreenShot()
        if shot is None:
            raise StepFailed("mutter's screen cast gave no picture")
        lit_columns, tops, bottoms = set(), {}, {}
        for y, row in enumerate(shot.rows):
            for x in range(shot.width):
                if min(row[3 * x:3 * x + 3]) > LIGHT:
                    lit_columns.add(x)
                    tops.setdefault(x, y)
                    bottoms[x] = y
        runs, start = [], None
        for x in range(shot.width + 1):
            if x in lit_columns and start is None:
                start = x
            elif x not in lit_columns and start is not None:
                top = min(tops[c] for c in range(start, x))
                bottom = max(bottoms[c] for c in range(start, x))
                runs.append((start, top, x - start, bottom - top + 1))
                start = None
        return runs

    def TwoWindows(self):
        """The two runs of LitRuns once the windows stand apart, else None."""
        runs = self.LitRuns()
        return runs if len(runs) == 2 else None

    def MoveAsideThenClickOnTheGameWindow(self, test, box):
        self.session.Keys("alt+F7", *["Right"] * self.MOVE_RIGHT, "Return", delay_ms=5)
        runs = WaitUntil("the box moved clear of the game window (two windows on the screen)",
                         self.TwoWindows, BOX_TIMEOUT_S, 0.1)
        WaitUntil("the box with the keyboard after the move",
                  lambda: self.session.Protocol().focus == box, BOX_TIMEOUT_S, 0.005)
        # mutter puts the first window at the screen's top left, and the box went right.
        left, top, width, height = runs[0]
        middle = (left + width // 2, top + height // 2)
        GameWindowActivatedThenTheBoxBack(
            self.session, "mutter to give the game window the keyboard on the click",
            test.player.window, box, lambda: self.session.Click(*middle))

    def Minimise(self, test, box):
        # mutter's own key for it (Super+H); Qt's frame also draws a minimise button on the box.
        GameWindowActivatedThenTheBoxBack(
            self.session, "mutter to minimise the box (the game window gets the keyboard)",
            test.player.window, box, lambda: self.session.Keys("super+h"))

    def Strandings(self):
        return [("the box moved aside and a click on the game window",
                 self.MoveAsideThenClickOnTheGameWindow), ("the box minimised", self.Minimise)]


def TracedWindows(session):
    """Every toplevel of the game's Wayland traffic: title -> (id, focused, shown, place); the
    compositor keeps a transient above its owner."""
    protocol = session.Protocol()
    return {title: (toplevel, protocol.focus == toplevel, True,
                    0 if re.fullmatch(WINDOW_TITLE, title) else 1)
            for toplevel, title in protocol.toplevels.items()}


def GameWindowActivatedThenTheBoxBack(session, what, window, box, act):
    """act, then the game window's keyboard enter it brings, then the box back with the
    keyboard, itself or the new window of it that the game shows where the compositor does not
    activate the box (mutter); the time the box was away is printed."""
    enters = session.Protocol().enters.get(window, 0)
    title = session.Title(box)
    started = time.monotonic()
    act()
    WaitUntil(what, lambda: session.Protocol().enters.get(window, 0) > enters, BOX_TIMEOUT_S,
              0.005)
    WaitUntil(f"the box titled {title} back with the keyboard",
              lambda: session.Title(session.Protocol().focus) == title, BOX_TIMEOUT_S, 0.005)
    print(f"modal-front-e2e: {what}: the box had the keyboard back after "
          f"{1000 * (time.monotonic() - started):.0f} ms", flush=True)


def ClickOnTheGameWindow(test, box):
    """A click on a corner of the game window that the box does not cover."""
    left, top, width, height = test.desktop.Rect(test.player.window)
    b_left, b_top, b_width, b_height = test.desktop.Rect(box)
    for x, y in ((left + 4, top + height - 4), (left + width - 4, top + height - 4),
                 (left + 4, top + 4), (left + width - 4, top + 4)):
        if not (b_left <= x < b_left + b_width and b_top <= y < b_top + b_height):
            test.desktop.Click(x, y)
            return
    raise StepFailed("the box covers every corner of the game window")


class Test:
    def __init__(self, desktop, game):
        self.desktop = desktop
        self.session = desktop.session
        self.player = getattr(desktop, "player_kind", Player)(desktop.session)
        self.game = game

    def Windows(self):
        return self.desktop.Windows()

    def InFront(self, title):
        """The box's id once it is focused, shown and above the game window, else None."""
        windows = self.Windows()
        box, window = windows.get(title.strip("^$")), windows.get(WINDOW_TITLE.strip("^$"))
        if box is None or window is None or not box[1] or not box[2] or box[3] <= window[3]:
            return None
        return box[0]

    def Case(self, title, strand):
        opener, answer = OPENERS[title]
        self.player.Launch(self.game)
        try:
            self.player.Keys("ctrl+n")  # a game runs: the New Game box asks, Info pauses it
            self.player.Keys(opener)
            WaitUntil(f"the window titled {title} in front with the keyboard",
                      lambda: self.InFront(title), BOX_TIMEOUT_S, 0.05, self.player.game.CheckAlive)
            box = self.player.WaitForBox(title)
            strand(self, box)
            WaitUntil(lambda: f"the window titled {title} back in front with the keyboard "
                              f"(the desktop's windows: {self.Windows()})",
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
            for how, strand in self.desktop.Strandings():
                found.append((f"{name} comes back in front after {how}",
                              lambda _, title=title, strand=strand: self.Case(title, strand)))
        return found


DESKTOPS = {"sway": Sway, "openbox": Openbox, "kwin": KWin, "mutter": Mutter}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", choices=tuple(DESKTOPS), default="sway")
    args, status = steps.Prepare(
        "modal-front-e2e", parser,
        lambda args: DESKTOPS[args.desktop].session_kind.TOOLS
        + (("openbox", "xprop", "xwininfo") if args.desktop == "openbox" else ()),
        lambda args: DESKTOPS[args.desktop].session_kind.MODULES)
    if args is None:
        return status
    kind = DESKTOPS[args.desktop]
    try:
        session = kind.session_kind(args.artifacts)
        session.Start()
    except tools.Unavailable as reason:
        return steps.SkipOrFail("modal-front-e2e", str(reason))
    try:
        return steps.RunSteps(Test(kind(session), args.game).Steps(), None,
                              who="modal-front-e2e")
    finally:
        session.Close()


if __name__ == "__main__":
    sys.exit(main())
