#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""While no game runs and no window of the game is on screen, the real game binary makes no
timer wake-ups: checked at start, after the Info dialog (About, then Return), after the New Game
box (No, then Yes, and the game stopped), and after a game over (No), each time with the game
window unmapped, iconified as a window manager does it, and iconified but left mapped; after each
the demo must step again once the window is back.

  hidden_e2e_test.py GAME [--artifacts DIR]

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
import ctypes
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps  # noqa: E402
from support.player import GAME_OVER_TITLE, INFO_TITLE, Player  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.xorg import X11Session  # noqa: E402

SETTLE_S = 1.0  # for the last step and the unmap to be handled before counting starts
COUNT_S = 5.0
MOST_WAKE_UPS_PER_S = 1
RESUME_TIMEOUT_S = 10

NORMAL_STATE, ICONIC_STATE = 1, 3
PROP_MODE_REPLACE = 0


def _X11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    x11.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


class WindowManagerActs:
    """What a window manager does to a client's top-level window, through libX11."""

    def __init__(self, session, window):
        self.display_name = session.display.encode()
        self.window = int(window)

    def _Do(self, action):
        x11 = _X11()
        display = x11.XOpenDisplay(self.display_name)
        if not display:
            raise StepFailed(f"cannot open display {self.display_name.decode()}")
        try:
            action(x11, display)
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def Unmap(self):
        self._Do(lambda x11, d: x11.XUnmapWindow(d, self.window))

    def Map(self):
        self._Do(lambda x11, d: x11.XMapWindow(d, self.window))

    def SetState(self, state, unmap=False, map_=False):
        def Act(x11, d):
            wm_state = x11.XInternAtom(d, b"WM_STATE", 0)
            data = (ctypes.c_long * 2)(state, 0)  # the state and no icon window
            x11.XChangeProperty(d, self.window, wm_state, wm_state, 32, PROP_MODE_REPLACE,
                                ctypes.cast(data, ctypes.c_void_p), 2)
            net_state = x11.XInternAtom(d, b"_NET_WM_STATE", 0)
            if state == ICONIC_STATE:
                atom_type = x11.XInternAtom(d, b"ATOM", 0)
                hidden = (ctypes.c_long * 1)(x11.XInternAtom(d, b"_NET_WM_STATE_HIDDEN", 0))
                x11.XChangeProperty(d, self.window, net_state, atom_type, 32, PROP_MODE_REPLACE,
                                    ctypes.cast(hidden, ctypes.c_void_p), 1)
            else:
                x11.XDeleteProperty(d, self.window, net_state)
            if unmap:
                x11.XUnmapWindow(d, self.window)
            if map_:
                x11.XMapWindow(d, self.window)
        self._Do(Act)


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


# The ways off screen: (name, leave, come back).
WAYS = (
    ("unmapped", lambda wm: wm.Unmap(), lambda wm: wm.Map()),
    ("iconified", lambda wm: wm.SetState(ICONIC_STATE, unmap=True),
     lambda wm: wm.SetState(NORMAL_STATE, map_=True)),
    ("iconified and left mapped", lambda wm: wm.SetState(ICONIC_STATE),
     lambda wm: wm.SetState(NORMAL_STATE)),
)


class Test:
    def __init__(self, game, artifacts):
        self.game_path = game
        self.session = X11Session(artifacts)
        self.player = Player(self.session)
        self.figures = []

    def Start(self, _):
        self.session.Start()
        self.player.Launch(self.game_path)
        self.wm = WindowManagerActs(self.session, self.player.window)
        self.DemoSteps("at start")

    def DemoSteps(self, what):
        """The demo draws: the playfield changes between shots."""
        first = self.player.Take().rows
        self.player.Poll(f"the demo stepping {what}", lambda shot: True if shot.rows != first
                         else None, RESUME_TIMEOUT_S)

    def AsleepOffScreen(self, after):
        for name, leave, come_back in WAYS:
            leave(self.wm)
            time.sleep(SETTLE_S)
            self.player.game.CheckAlive()
            before = VoluntarySwitches(self.player.game.pid)
            time.sleep(COUNT_S)
            woke = VoluntarySwitches(self.player.game.pid) - before
            self.figures.append(f"{after}, {name}: {woke} wake-ups in {COUNT_S:.0f} s")
            print(f"hidden-e2e: {self.figures[-1]}", flush=True)
            if woke > MOST_WAKE_UPS_PER_S * COUNT_S:
                raise StepFailed(f"{after}, with the window {name}, the game woke {woke} times in "
                                 f"{COUNT_S:.0f} s (at most {MOST_WAKE_UPS_PER_S * COUNT_S:.0f})")
            come_back(self.wm)
            self.Refocus()
            self.DemoSteps(f"once the window is back from being {name} {after}")

    def Refocus(self):
        """With no window manager, the focus is not handed back when a box or the window goes."""
        self.session.Focus(self.player.window)

    def AfterInfoDialog(self, _):
        self.player.Keys("ctrl+a")
        self.player.WaitForBox(INFO_TITLE, visible_only=True)
        self.player.Keys("Return")
        self.player.WaitUntilGone(INFO_TITLE)
        self.Refocus()
        self.DemoSteps("after the Info dialog")

    def AfterNewGameBox(self, _):
        self.player.NewGame()
        for answer in ("n", "y"):  # No keeps the game, Yes starts a new one
            self.player.Keys("ctrl+n")
            self.player.WaitForBox("^New Game$", visible_only=True)
            self.player.Keys(answer)
            self.player.WaitUntilGone("^New Game$")
            self.Refocus()
        self.player.Keys("ctrl+s")
        self.player.WaitForBox("^Stop Game$", visible_only=True)
        self.player.Keys("y")
        self.player.WaitUntilGone("^Stop Game$")
        self.Refocus()
        self.DemoSteps("after the game was stopped")

    def AfterGameOver(self, _):
        self.player.DropUntilGameOver(self.player.FirstPiece()[0])
        self.player.Keys("n")
        self.player.WaitUntilGone(GAME_OVER_TITLE, visible_only=False)
        self.Refocus()
        self.DemoSteps("after the game over")

    def Steps(self):
        return [
            ("start the game", self.Start),
            ("asleep off screen at start", lambda _: self.AsleepOffScreen("at start")),
            ("About, then Return", self.AfterInfoDialog),
            ("asleep off screen after the Info dialog",
             lambda _: self.AsleepOffScreen("after the Info dialog")),
            ("a game, New Game box No and Yes, Stop", self.AfterNewGameBox),
            ("asleep off screen after the New Game box",
             lambda _: self.AsleepOffScreen("after the New Game box")),
            ("a game to its game over, No", self.AfterGameOver),
            ("asleep off screen after the game over",
             lambda _: self.AsleepOffScreen("after the game over")),
        ]


def main():
    args, status = steps.Prepare("hidden-e2e")
    if args is None:
        return status
    test = Test(args.game, args.artifacts)
    try:
        return steps.RunSteps(test.Steps(), None, lambda: test.player.SaveShots("hidden"),
                              who="hidden-e2e")
    finally:
        test.session.Close()


if __name__ == "__main__":
    sys.exit(main())
