# SPDX-License-Identifier: GPL-3.0-or-later
"""The player for a compositor that gives no shots (mutter without the shell): it knows the game
only from the game's own Wayland traffic (wayland.ProtocolLog), so instead of reading the screen
it waits until the game has had its keys and drawn a frame after them. Enough to reach every
state of the close table but a row flash, which needs the board to steer by."""
from .board import COLUMNS, ROWS
from .player import (BOX_TIMEOUT_S, FALL_INTERVAL_S, GAME_OVER_TIMEOUT_S, GAME_OVER_TITLE,
                     POLL_TIMEOUT_S, START_TIMEOUT_S, WINDOW_TITLE, Player)
from .steps import StepFailed
from .waiting import WaitUntil

# Fewer than half a tick (700 ms) and many display frames: the demo has stopped, a game runs.
DEMO_STOPPED_S = 0.3


class BlindPlayer(Player):
    def Launch(self, path, args=(), env=None):
        self.game = self.session.StartGame(path, args, env)
        self.window = self.session.WaitForWindow(WINDOW_TITLE, START_TIMEOUT_S, self.game)
        self.session.Focus(self.window)
        self._WaitFor("the game window to be active", lambda protocol: protocol.active,
                      START_TIMEOUT_S)
        return self.game

    def _WaitFor(self, what, test, timeout):
        WaitUntil(what, lambda: test(self.session.Protocol(self.game)), timeout, 0.005,
                  self.game.CheckAlive)

    def Keys(self, *keys, delay_ms=15):
        """The keys, and a wait until the game has had every press (a chord is several)."""
        self.game.CheckAlive()
        protocol = self.session.Protocol(self.game)
        before, self._frames = protocol.keys, protocol.frames
        self.session.Keys(*keys, delay_ms=delay_ms)
        presses = sum(len(key.split("+")) for key in keys)
        self._WaitFor(f"the game to get the keys {' '.join(keys)}",
                      lambda protocol: protocol.keys >= before + presses, POLL_TIMEOUT_S)

    def Take(self):
        raise StepFailed("this compositor gives no shots of a window")

    def Poll(self, what, _test, timeout=POLL_TIMEOUT_S):
        # The keys that lead there have been received (Keys waits for that); a frame drawn after
        # them says they have been handled.
        frames = getattr(self, "_frames", self.session.Protocol(self.game).frames)
        self._WaitFor(f"a frame drawn for {what}", lambda protocol: protocol.frames > frames,
                      timeout)
        return True

    def WaitForBox(self, title, timeout=BOX_TIMEOUT_S, visible_only=False):
        """The box, once it has the keyboard: shown to the player, as the screen would say."""
        box = self.session.WaitForWindow(title, timeout, self.game, visible_only)
        self._WaitFor(f"the keyboard in the window titled {title}",
                      lambda protocol: protocol.focus == box, timeout)
        return box

    def FirstPiece(self):
        self.NewGame()
        return None, None  # what piece it is, the screen would tell

    def DropUntilGameOver(self, _first_kind):
        """Drops every piece at the left wall: the pile there soon reaches the spawn rows. A key
        on a resting piece puts its lock off, so after each drop no key goes until the game has
        drawn twice more (the drop's last moves, then the lock and the next piece)."""
        def Over():
            if self.session.Windows(GAME_OVER_TITLE):
                return True
            self.Keys(*["Left"] * COLUMNS, *["Down"] * ROWS, delay_ms=2)
            frames = self.session.Protocol(self.game).frames
            try:
                self._WaitFor("the next piece", lambda protocol: protocol.frames >= frames + 2
                              or self.session.Windows(GAME_OVER_TITLE), 3 * FALL_INTERVAL_S)
            except StepFailed:
                pass  # nothing new drawn: the next burst finds out
            return False
        WaitUntil("a 'Game Over' box after drops", Over, GAME_OVER_TIMEOUT_S, 0)
        return self.WaitForBox(GAME_OVER_TITLE)

    def FillARow(self):
        raise StepFailed("filling a row needs shots of the board")
