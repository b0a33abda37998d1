#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ends the real game binary in every state, in every way a desktop ends a program, and checks
that it leaves with status 0 within half a second: a window manager's close request
(WM_DELETE_WINDOW), the window destroyed from outside, SIGTERM, SIGINT, SIGHUP, and the display
going away (the server drops the game's connection, or the server ends), in the demo, in a
running game, on Break, with each message box open and with the information dialog open. The
other messages a window manager sends (WM_TAKE_FOCUS, _NET_WM_PING) must not end it. Prints one
line per case with the exit status and the time to exit.

  close_e2e_test.py GAME [--artifacts DIR] [--limit SECONDS]

Needs Xvfb, xdotool, xwd and dbus-daemon (scripts/setup.sh installs them).
"""
import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps  # noqa: E402
from support.player import Player  # noqa: E402
from support.steps import Interrupted, StepFailed  # noqa: E402
from support.flash import FLASH_MS, Flash  # noqa: E402
from support.xorg import X11Session  # noqa: E402

EXIT_LIMIT_S = 0.5
BOX_TIMEOUT_S = 10


class Case:
    """One game process in the shared X server, brought to a state and ended one way."""

    def __init__(self, session):
        self.session = session
        self.player = Player(session)
        self.flash = Flash(session, self.player)
        self.game = self.window = None

    def Launch(self, game_path):
        if self.session.display is None:
            self.session.Start()
        self.game = self.player.Launch(game_path)
        self.window = self.player.window

    # --- the states ---------------------------------------------------------------------------

    def Demo(self):
        pass

    def Running(self):
        self.player.FirstPiece()

    def OnBreak(self):
        self.Running()
        self.player.Keys("ctrl+b")
        self.player.Poll("the Break text",
                         lambda shot: True if self.player.LabelTextWidth(shot) else None)

    def NewGameBox(self):
        self.Running()
        self.player.Keys("ctrl+n")
        self.player.WaitForBox("^New Game$")

    def StopGameBox(self):
        self.Running()
        self.player.Keys("ctrl+s")
        self.player.WaitForBox("^Stop Game$")

    def GameOverBox(self):
        kind, _ = self.player.FirstPiece()
        self.player.DropUntilGameOver(kind)

    def InfoDialog(self):
        self.player.Keys("ctrl+a")
        self.player.WaitForBox("^Info$")

    def DuringAFlash(self):
        """Steers pieces until one fills a row, and returns once its first bar is on screen: the
        game is then asleep inside the locking tick, and the end comes when that tick returns."""
        self.player.Keys("ctrl+n")
        self.flash.Start(*self.player.FillARow())
        self.flash.WaitForBar(BOX_TIMEOUT_S)

    def ExtraTime(self):
        """What a case may take beyond the limit: the rest of a flash, which runs to its end."""
        return len(self.flash.flash_rows) * FLASH_MS / 1000

    # --- the ways to end it -------------------------------------------------------------------

    def CloseBox(self):
        self.session.CloseRequest(self.window)

    def OtherProtocolThenCloseBox(self, protocol):
        """WM_TAKE_FOCUS and _NET_WM_PING, which a window manager sends to any window that
        lists them, leave the game running: a key pressed after one still works, and the game is
        still there a whole exit limit later. Then the close request ends it. Returns when that
        was sent."""
        data = (0, int(self.window)) if protocol == "_NET_WM_PING" else ()
        self.session.SendProtocol(self.window, protocol, *data)
        # Ctrl+B after the message: on Break in a game, a new game in the demo. Either shows
        # only once the game has read the message before it.
        label = self.player.LabelTextWidth(self.player.Take())
        self.player.Keys("ctrl+b" if label == 0 else "ctrl+n")
        self.player.Poll(f"the game to answer a key after {protocol}",
                         lambda shot: True if self.player.LabelTextWidth(shot) != label else None)
        if Exited(self.game, EXIT_LIMIT_S):
            raise StepFailed(f"the game ended after {protocol}, status "
                             f"{self.game.process.wait()}")
        sent = time.monotonic()
        self.CloseBox()
        return sent

    def DestroyWindow(self):
        self.session.DestroyWindow(self.window)

    def KillClient(self):
        self.session.KillClient(self.window)

    def Term(self):
        self.game.process.send_signal(signal.SIGTERM)

    def Int(self):
        self.game.process.send_signal(signal.SIGINT)

    def Hup(self):
        self.game.process.send_signal(signal.SIGHUP)

    def DisplayLost(self):
        self.session.EndServer()

    def ExitAfter(self, how):
        """Ends the game one way and returns its exit status and the seconds it took."""
        sent = time.monotonic()
        sent = how(self) or sent  # a way that sends more than one thing says when it ended
        exited = Exited(self.game, 5)
        took = time.monotonic() - sent
        status = self.game.process.wait() if exited else None
        self.game.Stop()
        return status, took


def Exited(game, timeout):
    """Whether the game's process ends within timeout seconds. Its own descriptor becomes
    readable the moment it exits: an exact time."""
    descriptor = os.pidfd_open(game.pid)
    try:
        readable, _, _ = select.select([descriptor], [], [], timeout)
    finally:
        os.close(descriptor)
    return bool(readable)


DISPLAY_LOST_LINE = "quenda-stapelo: the connection to the display was lost\n"

STATES = {
    "demo": Case.Demo,
    "running": Case.Running,
    "on Break": Case.OnBreak,
    "New Game box": Case.NewGameBox,
    "Stop Game box": Case.StopGameBox,
    "Game Over box": Case.GameOverBox,
    "Info dialog": Case.InfoDialog,
    "row flash": Case.DuringAFlash,
}

WAYS = {
    "close request": Case.CloseBox,
    "WM_TAKE_FOCUS, then the close request":
        lambda case: case.OtherProtocolThenCloseBox("WM_TAKE_FOCUS"),
    "_NET_WM_PING, then the close request":
        lambda case: case.OtherProtocolThenCloseBox("_NET_WM_PING"),
    "window destroyed": Case.DestroyWindow,
    "SIGTERM": Case.Term,
    "SIGINT": Case.Int,
    "SIGHUP": Case.Hup,
    "client killed": Case.KillClient,
    "display lost": Case.DisplayLost,
}

# Every state with the close request; every other way in the demo, in a running game and in at
# least one box or the dialog. The Game Over box and a row flash take many pieces to reach, so
# they come once or twice.
CASES = (
    [("close request", state) for state in STATES]
    + [(f"{protocol}, then the close request", state)
       for protocol in ("WM_TAKE_FOCUS", "_NET_WM_PING") for state in ("demo", "running")]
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
    parser.add_argument("--only", help="run only the cases whose name contains this")
    args, status = steps.Prepare("close", parser)
    if args is None:
        return status
    session = X11Session(args.artifacts)
    failures = []
    cases = [(way, state) for way, state in CASES
             if not args.only or args.only in f"{way} in {state}"]

    def Failed(number, name, case):
        failures.append(name)
        game = case.player.game  # there once the case's game was started
        if game and os.path.exists(game.log):
            kept = os.path.join(args.artifacts, f"close-e2e-case-{number}-output.txt")
            shutil.copy(game.log, kept)
            print(f"close: the game's output is in {kept}; it ends:", flush=True)
            for line in game.Messages():
                print(f"close: | {line}", flush=True)

    try:
        for number, (way, state) in enumerate(cases, 1):
            name = f"{way} in {state}"
            case = Case(session)
            try:
                case.Launch(args.game)
                STATES[state](case)
                status, took = case.ExitAfter(WAYS[way])
            except (StepFailed, OSError, subprocess.SubprocessError) as failure:
                print(f"close: FAILED {name}: {failure}", flush=True)
                Failed(number, name, case)
                # Every game of the case ends here: a window left behind would cover the next.
                for game in session.games:
                    game.Stop()
                continue
            ok = status == 0 and took <= args.limit + case.ExtraTime()
            shown = "still running" if status is None else f"status {status}"
            # A lost display is said once, in the game's own words, whatever Qt would print.
            if way == "display lost" and ok:
                output = case.player.game.Output()
                ok = output == DISPLAY_LOST_LINE
                if not ok:
                    shown += f", output {output!r} (want {DISPLAY_LOST_LINE!r})"
            print(f"close: {'ok' if ok else 'FAILED'} {name}: {shown}, {took * 1000:.0f} ms",
                  flush=True)
            if not ok:
                Failed(number, name, case)
    except Interrupted as stop:
        print(f"close: {stop}", file=sys.stderr)
        return 1
    finally:
        session.Close()
    if failures:
        print(f"close: {len(failures)} of {len(cases)} cases failed: {', '.join(failures)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
