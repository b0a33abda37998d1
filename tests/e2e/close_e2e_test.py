#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ends the real game binary in every state, in every way a desktop ends a program, and checks
that it leaves with status 0 within half a second: a window manager's close request
(WM_DELETE_WINDOW), the window destroyed from outside, SIGTERM, SIGINT, SIGHUP, and the display
going away (the server drops the game's connection, or the server ends), in the demo, in a
running game, on Break, with each message box open and with the information dialog open.
Prints one line per case with the exit status and the time to exit.

  close_e2e_test.py GAME [--artifacts DIR] [--limit SECONDS]

Needs Xvfb, xdotool and xwd (scripts/setup.sh installs them).
"""
import argparse
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_e2e_test import (  # noqa: E402
    START_TIMEOUT_S, WINDOW_TITLE, Interrupted, Prepare, Screen, StepFailed,
    Stop)
from row_flash_e2e_test import FLASH_MS, RowFlashRun  # noqa: E402

EXIT_LIMIT_S = 0.5
BOX_TIMEOUT_S = 10


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def SendDeleteWindow(display_name, window):
    """What a window manager's close box sends: a WM_PROTOCOLS client message carrying
    WM_DELETE_WINDOW. A few calls of libX11, so no window manager is needed."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise StepFailed(f"cannot open display {display_name}")
    try:
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise StepFailed("XSendEvent refused the close request")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


class CloseRun(RowFlashRun):
    """One X server; a fresh game process for each case (the display case needs its own)."""

    def Launch(self):
        if self.xvfb is None:
            self.StartX()
        self.box = None
        self.StartGame()
        out = self.WaitForCommand(["xdotool", "search", "--sync", "--name", WINDOW_TITLE],
                                  START_TIMEOUT_S)
        self.window = out.split()[0]
        self.WaitForCommand(["xdotool", "windowfocus", "--sync", self.window], 20)
        self.screen = Screen(self.window, self.display, self.artifacts, self.tmp)
        self.screen.Take()

    def WaitForBox(self, title):
        deadline = time.monotonic() + BOX_TIMEOUT_S
        while True:
            self.CheckGameAlive()
            found = self.FindWindows(title)
            if found:
                return found[0]
            if time.monotonic() > deadline:
                raise StepFailed(f"no window titled {title} within {BOX_TIMEOUT_S} s")
            time.sleep(0.05)

    # --- the states ---------------------------------------------------------------------------

    def Demo(self):
        pass

    def Running(self):
        self.NewGameShowsFirstPiece()

    def OnBreak(self):
        self.NewGameShowsFirstPiece()
        self.Keys("ctrl+b")
        self.Poll("the Break text", lambda shot: True if self.screen.LabelTextWidth(shot) else None)

    def NewGameBox(self):
        self.NewGameShowsFirstPiece()
        self.Keys("ctrl+n")
        self.WaitForBox("^New Game$")

    def StopGameBox(self):
        self.NewGameShowsFirstPiece()
        self.Keys("ctrl+s")
        self.WaitForBox("^Stop Game$")

    def GameOverBox(self):
        self.NewGameShowsFirstPiece()
        self.DroppedPiecesEndTheGame()

    def InfoDialog(self):
        self.Keys("ctrl+a")
        self.WaitForBox("^Info$")

    def DuringAFlash(self):
        """Steers pieces until one fills a row, and returns once its first bar is on screen: the
        game is then asleep inside the locking tick, and the end comes when that tick returns."""
        self.FirstPiece()
        self.FillARow()
        grab = os.path.join(self.tmp, "flash.xwd")
        deadline = time.monotonic() + BOX_TIMEOUT_S
        while self.BarIn(self.Grab(grab)) is None:
            self.CheckGameAlive()
            if time.monotonic() > deadline:
                raise StepFailed(f"no bar over row {self.flash_rows[0]} within {BOX_TIMEOUT_S} s")

    def ExtraTime(self, state):
        """What a case may take beyond the limit: the rest of a flash, which runs to its end."""
        return len(self.flash_rows) * FLASH_MS / 1000 if state == "row flash" else 0

    # --- the ways to end it -------------------------------------------------------------------

    def CloseBox(self):
        SendDeleteWindow(self.display["DISPLAY"], int(self.window))

    def DestroyWindow(self):
        self.Xdotool("windowclose", self.window)  # XDestroyWindow

    def KillClient(self):
        self.Xdotool("windowkill", self.window)  # XKillClient: the server drops the connection

    def Term(self):
        self.game.send_signal(signal.SIGTERM)

    def Int(self):
        self.game.send_signal(signal.SIGINT)

    def Hup(self):
        self.game.send_signal(signal.SIGHUP)

    def DisplayLost(self):
        # Terminated, the server drops every connection just as a crash would, and still removes
        # its lock, so repeated runs do not use up the display numbers.
        self.xvfb.terminate()

    def ExitAfter(self, how):
        """Ends the game one way and returns its exit status and the seconds it took."""
        # The process's own descriptor becomes readable the moment it exits: an exact time.
        exited = os.pidfd_open(self.game.pid)
        try:
            sent = time.monotonic()
            how(self)
            readable, _, _ = select.select([exited], [], [], 5)
            took = time.monotonic() - sent
        finally:
            os.close(exited)
        status = self.game.wait() if readable else None
        if how == CloseRun.DisplayLost:
            self.xvfb.wait()
            self.xvfb = None
        Stop(self.game)
        return status, took


STATES = {
    "demo": CloseRun.Demo,
    "running": CloseRun.Running,
    "on Break": CloseRun.OnBreak,
    "New Game box": CloseRun.NewGameBox,
    "Stop Game box": CloseRun.StopGameBox,
    "Game Over box": CloseRun.GameOverBox,
    "Info dialog": CloseRun.InfoDialog,
    "row flash": CloseRun.DuringAFlash,
}

WAYS = {
    "close request": CloseRun.CloseBox,
    "window destroyed": CloseRun.DestroyWindow,
    "SIGTERM": CloseRun.Term,
    "SIGINT": CloseRun.Int,
    "SIGHUP": CloseRun.Hup,
    "client killed": CloseRun.KillClient,
    "display lost": CloseRun.DisplayLost,
}

# Every state with the close request; every other way in the demo, in a running game and in at
# least one box or the dialog. The Game Over box and a row flash take many pieces to reach, so
# they come once or twice.
CASES = (
    [("close request", state) for state in STATES]
    + [("window destroyed", state)
       for state in ("demo", "running", "New Game box", "Stop Game box", "Info dialog")]
    + [("SIGTERM", state) for state in ("demo", "running", "Stop Game box", "Info dialog")]
    + [("SIGINT", state) for state in ("running", "New Game box", "Info dialog")]
    + [("SIGHUP", state) for state in ("on Break", "Stop Game box", "Info dialog")]
    + [("client killed", state) for state in ("running", "Stop Game box")]
    + [("display lost", state) for state in ("running", "New Game box", "Info dialog")]
    + [("SIGTERM", "row flash")]
)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=float, default=EXIT_LIMIT_S,
                        help="seconds a case may take to exit")
    # Handled here, the three signals reach the game with their default action even when this
    # script was started with one of them ignored (nohup), and the X server is stopped on them.
    args, status = Prepare("close", parser, (signal.SIGTERM, signal.SIGINT, signal.SIGHUP))
    if args is None:
        return status
    if not os.access(args.game, os.X_OK):
        print(f"close: no game binary at {args.game}", file=sys.stderr)
        return 1

    run = CloseRun(os.path.abspath(args.game), args.artifacts)
    failures = []

    def Failed(number, name):
        failures.append(name)
        if os.path.exists(run.game_log):
            kept = os.path.join(args.artifacts, f"close-e2e-case-{number}-output.txt")
            shutil.copy(run.game_log, kept)
            print(f"close: the game's output is in {kept}", flush=True)

    try:
        for number, (way, state) in enumerate(CASES, 1):
            name = f"{way} in {state}"
            run.game_log = os.path.join(run.tmp, f"game-{number}.txt")
            try:
                run.Launch()
                STATES[state](run)
                status, took = run.ExitAfter(WAYS[way])
            except (StepFailed, subprocess.SubprocessError, OSError) as failure:
                print(f"close: FAILED {name}: {failure}", flush=True)
                Stop(run.game)
                Failed(number, name)
                continue
            ok = status == 0 and took <= args.limit + run.ExtraTime(state)
            shown = "still running" if status is None else f"status {status}"
            print(f"close: {'ok' if ok else 'FAILED'} {name}: {shown}, {took * 1000:.0f} ms",
                  flush=True)
            if not ok:
                Failed(number, name)
    except Interrupted as stop:
        print(f"close: {stop}", file=sys.stderr)
        return 1
    finally:
        run.Close()
    if failures:
        print(f"close: {len(failures)} of {len(CASES)} cases failed: {', '.join(failures)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
