# SPDX-License-Identifier: GPL-3.0-or-later
"""The close table: a game brought to a state and ended one way, on any display session, and the
runner both close tests and their benchmarks share. A run fails when the game is still there
HANG_S after the end was sent, or leaves with another status or output than it should; how long
it took is printed, and is the benchmarks' figure (--table), never a pass mark."""
import os
import select
import shutil
import signal
import statistics
import sys
import time

from .flash import FLASH_MS, Flash
from .player import Player
from .steps import Interrupted, StepFailed
from .wayland_player import BlindPlayer

HANG_S = 5  # a game still there this long after the end was sent has hung
BOX_TIMEOUT_S = 10
BENCH_LIMIT_S = 0.5  # what the benchmarks count as a slow exit
STILL_THERE_S = 0.5  # how long a game that must go on is watched after a message
DISPLAY_LOST_LINE = "quenda-stapelo: the connection to the display was lost\n"
OPEN_TITLES = ("New Game", "Stop Game", "Game Over", "Info")  # the boxes and the dialog


def Exited(game, timeout):
    """Whether the game's process ends within timeout seconds. Its own descriptor becomes
    readable the moment it exits: an exact time."""
    descriptor = os.pidfd_open(game.pid)
    try:
        readable, _, _ = select.select([descriptor], [], [], timeout)
    finally:
        os.close(descriptor)
    return bool(readable)


class Case:
    """One game process in the session's display, brought to a state and ended one way. The
    player is the one the session allows: mutter gives no shots, so there it plays blind."""

    def __init__(self, session):
        self.session = session
        self.player = BlindPlayer(session) if session.blind else Player(session)
        self.flash = Flash(session, self.player)
        self.game = self.window = None
        self.taken_down = []

    def Launch(self, game_path, env=None):
        if self.session.display is None:
            self.session.Start()
        self.game = self.player.Launch(game_path, env=env)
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
        """Steers pieces until one fills a row, and returns once its first bar is on screen,
        with the game held still there: let go, it is asleep inside the locking tick, and the
        end comes when that tick returns."""
        self.player.Keys("ctrl+n")
        self.flash.Catch(BOX_TIMEOUT_S)

    # --- the ways to end it -------------------------------------------------------------------

    def CloseBox(self):
        self.session.CloseRequest(self.window)

    def OtherProtocolThenCloseBox(self, protocol):
        """WM_TAKE_FOCUS and _NET_WM_PING, which a window manager sends to any window that
        lists them, leave the game running: a key pressed after one still works, and the game is
        still there a moment later. Then the close request ends it. Returns when that was
        sent."""
        data = (0, int(self.window)) if protocol == "_NET_WM_PING" else ()
        self.session.SendProtocol(self.window, protocol, *data)
        # Ctrl+B after the message: on Break in a game, a new game in the demo. Either shows
        # only once the game has read the message before it.
        label = self.player.LabelTextWidth(self.player.Take())
        self.player.Keys("ctrl+b" if label == 0 else "ctrl+n")
        self.player.Poll(f"the game to answer a key after {protocol}",
                         lambda shot: True if self.player.LabelTextWidth(shot) != label else None)
        if Exited(self.game, STILL_THERE_S):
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
        """Ends the game one way and returns its exit status (None: hung) and the seconds it
        took."""
        self.flash.Release()  # a game held inside its flash goes on as the end is sent
        shown = self.Shown()
        sent = time.monotonic()
        self.session.closes = 1
        sent = how(self) or sent  # a way that sends more than one thing says when it ended
        # mutter's close request watches the process, and may have reaped it already.
        exited = self.game.process.returncode is not None or Exited(self.game, HANG_S)
        ended = time.monotonic()
        if how == Case.CloseBox and self.session.close_received_is_stamped:
            # Timed from the moment the game window received its close request, which its own
            # protocol trace stamps: a loaded compositor can pass it on a second late, and that
            # is no part of the game's end.
            sent = self.session.Protocol(self.game).closed_at.get(self.window,
                                                                  self.session.close_sent)
        status = self.game.process.wait() if exited else None
        self.game.Stop()
        self.taken_down = sorted(self.TakenDown(shown)) if exited else []
        return status, ended - sent

    def TakenDown(self, shown):
        """What was shown and is gone, but for a box or dialog that was itself asked to close
        (mutter's Alt+F4 reaches the focused box first, which answers it and goes)."""
        if not shown:
            return set()
        log = self.session.Protocol(self.game)
        asked = {toplevel for toplevel in log.closes if toplevel != self.window}
        return shown - set(log.toplevels) - asked

    def Shown(self):
        """Where the game's own Wayland traffic is read (mutter, KWin): its window and the box or
        dialog open in it, by toplevel. On the way out nothing may be hidden or destroyed there:
        the connection's end takes them, and a hide would race Qt's event thread."""
        if not hasattr(self.session, "Protocol"):
            return set()
        return {toplevel for toplevel, title in self.session.Protocol(self.game).toplevels.items()
                if toplevel == self.window or title in OPEN_TITLES}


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
    # Qt's own message about the loss switched off: the game still says it, from the exit Qt's
    # X11 platform calls without its message.
    "display lost with Qt's messages off": Case.DisplayLost,
}
# What a way needs in the game's environment from its start.
LAUNCH_ENV = {"display lost with Qt's messages off": {"QT_LOGGING_RULES": "*=false"}}


def Run(who, session, cases, game_path, repeats=1, artifacts=None, table=False):
    """Runs every (way, state) case repeats times in the session, one game after another, and
    prints a line per run and, with table, the benchmark's table (then only a run that could not
    be set up fails). Returns the exit code."""
    failures, rows, number = [], {}, 0
    try:
        for way, state in cases:
            times, hangs, bad, unset, slow = [], 0, 0, 0, 0
            for repeat in range(1, repeats + 1):
                number += 1
                name = f"{way} in {state}" + (f", run {repeat}" if repeats > 1 else "")
                case = Case(session)
                try:
                    case.Launch(game_path, LAUNCH_ENV.get(way))
                    STATES[state](case)
                    status, took = case.ExitAfter(WAYS[way])
                except (StepFailed, OSError) as failure:
                    print(f"{who}: FAILED {name}: {failure}", flush=True)
                    failures.append(name)
                    unset += 1
                    Keep(case, artifacts or session.artifacts, who, number)
                    # Every game of the case ends here: a window left behind would cover the next.
                    for game in session.games:
                        game.Stop()
                    continue
                problem = None
                if status is None:
                    problem = f"still running after {HANG_S} s"
                elif status != 0:
                    problem = f"status {status}"
                elif case.taken_down:
                    problem = f"took down {', '.join(case.taken_down)} on the way out"
                elif way.startswith("display lost"):
                    # A lost display is said once, in the game's own words, whatever Qt prints.
                    output = case.game.Output()
                    if output != DISPLAY_LOST_LINE:
                        problem = f"output {output!r} (want {DISPLAY_LOST_LINE!r})"
                hangs += status is None
                bad += problem is not None
                if status is not None:
                    times.append(took)
                    slow += took > BENCH_LIMIT_S + len(case.flash.flash_rows) * FLASH_MS / 1000
                closes = getattr(session, "closes", 1)
                extra = f", {closes} close requests" if closes > 1 else ""
                shown = problem or f"status {status}"
                print(f"{who}: {'FAILED' if problem else 'ok'} {name}: {shown}, "
                      f"{took * 1000:.0f} ms{extra}", flush=True)
                if problem:
                    if not table:
                        failures.append(name)
                    Keep(case, artifacts or session.artifacts, who, number)
            rows[(state, way)] = (repeats - unset, hangs, bad, unset, slow, times)
    except Interrupted as stop:
        print(f"{who}: {stop}", file=sys.stderr)
        return 1
    finally:
        session.Close()
    if table:
        PrintTable(session.name, rows)
    if failures:
        print(f"{who}: {len(failures)} of {number} runs failed: {', '.join(failures)}",
              file=sys.stderr)
        return 1
    return 0


def Keep(case, artifacts, who, number):
    """Keeps a failed run's game output and prints its last lines: the CI log is all that stays."""
    game = case and case.game
    if game and os.path.exists(game.log):
        kept = os.path.join(artifacts, f"{who}-run-{number}-output.txt")
        shutil.copy(game.log, kept)
        print(f"{who}: the game's output is in {kept}; it ends:", flush=True)
        for line in game.Messages():
            print(f"{who}: | {line}", flush=True)


TABLE_HEADER = (f"{'state':<14} {'way':<16} {'session':<7} {'runs':>4} {'hangs':>5} "
                f"{'failed':>6} {'not set up':>10} {'> 0.5 s':>7} {'median ms':>9} {'max ms':>7}")


def PrintTable(session_name, rows):
    """One row per case: the runs that reached the state, how many of them hung, how many
    failed (hung or another status), how many never reached the state (counted apart, they say
    nothing about the end), how many took longer than half a second (a row flash's own time
    aside), and the median and longest exit time of those that ended."""
    print(TABLE_HEADER)
    for (state, way), (runs, hangs, bad, unset, slow, times) in rows.items():
        median = f"{statistics.median(times) * 1000:.0f}" if times else "-"
        longest = f"{max(times) * 1000:.0f}" if times else "-"
        # A way that sends more than one thing goes by its first ("WM_TAKE_FOCUS").
        print(f"{state:<14} {way.split(',')[0]:<16} {session_name:<7} {runs:>4} {hangs:>5} "
              f"{bad:>6} {unset:>10} {slow:>7} {median:>9} {longest:>7}", flush=True)
