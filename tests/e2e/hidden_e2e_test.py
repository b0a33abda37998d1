#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""While no game runs and no window of the game is on screen, the real game binary makes no
timer wake-ups: checked at start, after the Info dialog (About, then Return), after the New Game
box (No, then Yes, and the game stopped), and after a game over (No), each time with the game
window unmapped, iconified as a window manager does it, and iconified but left mapped; after each
the demo must step again once the window is back.

  hidden_e2e_test.py GAME [--artifacts DIR] [--compositor {sway|kwin}]

With --compositor sway the game runs on Wayland under a headless sway, and its window is moved to
a workspace that is not shown: sway then stops the frame callbacks, which is how a Wayland
compositor tells a client it is not seen. With --compositor kwin it runs under a headless KWin,
which minimises and restores the window by its scripts, as its title bar's button and its task
bar do. On Wayland the game over is left out, the rest is the same.

Wake-ups are counted as the voluntary context switches of all the game's threads, from
/proc/PID/task/*/status: a thread that sleeps in its event loop and is woken (by a timer or by
anything else) gives up the processor once, voluntarily. Involuntary switches are left out: they
are preemptions by other processes on a busy machine, not wake-ups of ours. Nothing is sent to the
game while it is counted, so no thread has a reason to wake.

Iconifying is done here as an ICCCM window manager does it, with no window manager running: it
sets the window's WM_STATE to IconicState (and _NET_WM_STATE_HIDDEN) and unmaps it; a compositing
window manager may leave it mapped for its previews, which is the third case. Restoring sets
NormalState and maps it again.
"""
import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import kwin, steps, tools, wayland  # noqa: E402
from support.player import GAME_OVER_TITLE, INFO_TITLE, Player  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402
from support.xorg import ICONIC_STATE, NORMAL_STATE, WindowManagerActs, X11Session  # noqa: E402

SETTLE_S = 1.0  # for the last step and the unmap to be handled before counting starts
COUNT_S = 5.0
MOST_WAKE_UPS_PER_S = 1
RESUME_TIMEOUT_S = 10


def VoluntarySwitches(pid):
    """The voluntary context switches of every thread of the process, summed."""
    total = 0
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return total


class Display:
    """The game in a display session, played through the shared Player; a subclass says how its
    window leaves the screen and comes back (ways: (name, leave, come back))."""

    plays_to_game_over = True

    def __init__(self, session):
        self.session = session
        self.player = Player(session)

    def Launch(self, game):
        self.session.Start()
        self.player.Launch(game)
        return self.player.game.pid

    def Leave(self, way):
        way[1](self)

    def ComeBack(self, way):
        way[2](self)
        self.Refocus()

    def CheckAlive(self):
        self.player.game.CheckAlive()

    def Keys(self, *keys):
        self.player.Keys(*keys)

    def WaitFor(self, title):
        self.player.WaitForBox(title, visible_only=True)

    def WaitGone(self, title):
        self.player.WaitUntilGone(title)
        self.Refocus()

    def Refocus(self):
        """With no window manager, the focus is not handed back when a box or the window goes."""
        self.session.Focus(self.player.window)

    def Pixels(self):
        return self.player.Take().rows

    def NewGame(self):
        self.player.NewGame()

    def PlayToGameOver(self):
        self.player.DropUntilGameOver(self.player.FirstPiece()[0])

    def SaveShots(self):
        return self.player.SaveShots("hidden")

    def Close(self):
        self.session.Close()


class X11Display(Display):
    """The game on a private X server; the test plays the window manager's part."""

    ways = (
        ("unmapped", lambda d: d.wm.Unmap(), lambda d: d.wm.Map()),
        ("iconified", lambda d: d.wm.SetState(ICONIC_STATE, unmap=True),
         lambda d: d.wm.SetState(NORMAL_STATE, map_=True)),
        ("iconified and left mapped", lambda d: d.wm.SetState(ICONIC_STATE),
         lambda d: d.wm.SetState(NORMAL_STATE)),
    )

    def __init__(self, artifacts):
        super().__init__(X11Session(artifacts))
        self.wm = None

    def Launch(self, game):
        pid = super().Launch(game)
        self.wm = WindowManagerActs(self.session, self.player.window)
        return pid


class SwayDisplay(Display):
    """The game on Wayland under a headless sway, which stops the frame callbacks of a window on
    a workspace that is not shown."""

    HIDDEN_WORKSPACE, SHOWN_WORKSPACE = "hidden", "1"
    ways = (("on a workspace not shown",
             lambda d: d.MoveTo(SwayDisplay.HIDDEN_WORKSPACE),
             lambda d: d.MoveTo(SwayDisplay.SHOWN_WORKSPACE)),)
    plays_to_game_over = False

    def __init__(self, artifacts):
        super().__init__(wayland.SwaySession(artifacts))

    def MoveTo(self, workspace):
        self.session.Command(f"[con_id={self.player.window}] move to workspace {workspace}")


class KWinDisplay(Display):
    """The game on Wayland under a headless KWin, which sends a minimised window no frame
    callbacks."""

    MINIMISE_SCRIPT = """\
for (const window of workspace.clientList()) {
  if (window.caption === %s) window.minimized = %s;
}
"""
    ways = (("minimised", lambda d: d.Minimise(True), lambda d: d.Minimise(False)),)
    # A shot is of the active window, and the Game Over box takes that place at any moment.
    plays_to_game_over = False

    def __init__(self, artifacts):
        super().__init__(kwin.KWinSession(artifacts))

    def WaitFor(self, title):
        """The box, once it has the keyboard: KWin hands it over a moment after it shows."""
        box = self.session.WaitForWindow(title, RESUME_TIMEOUT_S, self.player.game)
        self.session.Focus(box)

    def Minimise(self, minimised):
        title = self.session.Title(self.player.window)
        self.session.RunScript(self.MINIMISE_SCRIPT % (kwin.JsString(title),
                                                       "true" if minimised else "false"))
        if minimised:
            # Until the keyboard has left it, KWin may not have minimised it yet.
            self.session.WaitForFocusOff(self.player.window)


DISPLAYS = {None: (X11Display, steps.X11_TOOLS, ()),
            "sway": (SwayDisplay, wayland.SwaySession.TOOLS, ()),
            "kwin": (KWinDisplay, kwin.KWinSession.TOOLS, kwin.KWinSession.MODULES)}


class Test:
    def __init__(self, display, game):
        self.display = display
        self.game_path = game
        self.pid = None

    def Start(self, _):
        self.pid = self.display.Launch(self.game_path)
        self.DemoSteps("at start")

    def DemoSteps(self, what):
        """The demo draws: the window's pixels change between shots."""
        first = self.display.Pixels()
        WaitUntil(f"the demo to step {what}", lambda: self.display.Pixels() != first,
                  RESUME_TIMEOUT_S, 0.05, self.display.CheckAlive)

    def AsleepOffScreen(self, after):
        for way in self.display.ways:
            name = way[0]
            self.display.Leave(way)
            time.sleep(SETTLE_S)
            self.display.CheckAlive()
            before = VoluntarySwitches(self.pid)
            time.sleep(COUNT_S)
            woke = VoluntarySwitches(self.pid) - before
            print(f"hidden-e2e: {after}, {name}: {woke} wake-ups in {COUNT_S:.0f} s", flush=True)
            if woke > MOST_WAKE_UPS_PER_S * COUNT_S:
                raise StepFailed(f"{after}, with the window {name}, the game woke {woke} times in "
                                 f"{COUNT_S:.0f} s (at most {MOST_WAKE_UPS_PER_S * COUNT_S:.0f})")
            self.display.ComeBack(way)
            self.DemoSteps(f"once the window is back from being {name} {after}")

    def AfterInfoDialog(self, _):
        self.display.Keys("ctrl+a")
        self.display.WaitFor(INFO_TITLE)
        self.display.Keys("Return")
        self.display.WaitGone(INFO_TITLE)
        self.DemoSteps("after the Info dialog")

    def AfterNewGameBox(self, _):
        self.display.NewGame()
        for answer in ("n", "y"):  # No keeps the game, Yes starts a new one
            self.display.Keys("ctrl+n")
            self.display.WaitFor("^New Game$")
            self.display.Keys(answer)
            self.display.WaitGone("^New Game$")
        self.display.Keys("ctrl+s")
        self.display.WaitFor("^Stop Game$")
        self.display.Keys("y")
        self.display.WaitGone("^Stop Game$")
        self.DemoSteps("after the game was stopped")

    def AfterGameOver(self, _):
        self.display.PlayToGameOver()
        self.display.Keys("n")
        self.display.WaitGone(GAME_OVER_TITLE)
        self.DemoSteps("after the game over")

    def Steps(self):
        listed = [
            ("start the game", self.Start),
            ("asleep off screen at start", lambda _: self.AsleepOffScreen("at start")),
            ("About, then Return", self.AfterInfoDialog),
            ("asleep off screen after the Info dialog",
             lambda _: self.AsleepOffScreen("after the Info dialog")),
            ("a game, New Game box No and Yes, Stop", self.AfterNewGameBox),
            ("asleep off screen after the New Game box",
             lambda _: self.AsleepOffScreen("after the New Game box")),
        ]
        if self.display.plays_to_game_over:
            listed += [
                ("a game to its game over, No", self.AfterGameOver),
                ("asleep off screen after the game over",
                 lambda _: self.AsleepOffScreen("after the game over")),
            ]
        return listed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compositor", choices=("sway", "kwin"))
    args, status = steps.Prepare("hidden-e2e", parser, lambda args: DISPLAYS[args.compositor][1],
                                 lambda args: DISPLAYS[args.compositor][2])
    if args is None:
        return status
    try:
        display = DISPLAYS[args.compositor][0](args.artifacts)
    except tools.Unavailable as reason:
        return steps.SkipOrFail("hidden-e2e", str(reason))
    test = Test(display, args.game)
    try:
        return steps.RunSteps(test.Steps(), None, display.SaveShots, who="hidden-e2e")
    finally:
        display.Close()


if __name__ == "__main__":
    sys.exit(main())
