# SPDX-License-Identifier: GPL-3.0-or-later
"""A game process held still (SIGSTOP) and let go on (SIGCONT). Looked at only while it stands
still, whatever it shows for a few milliseconds stays on the screen for as long as a shot takes:
a loaded machine's slow shots then see every frame they would otherwise miss."""
import os
import signal

from .waiting import WaitUntil

STOP_TIMEOUT_S = 5


def _Stopped(pid):
    """Whether every thread of the process stands still: state T in /proc (t while traced)."""
    tasks = os.path.join("/proc", str(pid), "task")
    try:
        names = os.listdir(tasks)
    except FileNotFoundError:
        return False  # gone: the caller's CheckAlive says so
    for task in names:
        try:
            with open(os.path.join(tasks, task, "stat")) as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            continue  # a thread that has just ended
        if state not in ("T", "t"):
            return False
    return True


class Hold:
    def __init__(self, game):
        self.game = game
        self.held = False

    def Stop(self):
        """Stops the game and returns once each of its threads has stopped."""
        self.game.CheckAlive()
        os.kill(self.game.pid, signal.SIGSTOP)
        self.held = True
        WaitUntil("the game to stand still", lambda: _Stopped(self.game.pid), STOP_TIMEOUT_S,
                  0.001, self.game.CheckAlive)

    def Go(self):
        if self.held:
            self.held = False
            try:
                os.kill(self.game.pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
