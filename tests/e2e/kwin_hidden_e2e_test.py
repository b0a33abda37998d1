#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The hidden-window case (hidden_e2e_test.py) under KDE Plasma's KWin, headless: while no game
runs and the game window is minimised, KWin sends it no frame callbacks, and the game makes no
timer wake-ups; checked at start, after the Info dialog and after the New Game box, and each time
the demo steps again once the window is back. The window is minimised and restored by KWin
scripts, as its title bar's button and its task bar do.

  kwin_hidden_e2e_test.py GAME [--artifacts DIR]
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hidden_e2e_test as hidden  # noqa: E402
from support import kwin, steps  # noqa: E402

MINIMISE_SCRIPT = """\
for (const window of workspace.clientList()) {
  if (window.caption === %s) window.minimized = %s;
}
"""


class KWinDisplay(hidden.Display):
    ways = (("minimised", lambda d: d.Minimise(True), lambda d: d.Minimise(False)),)
    # A shot is of the active window, and the Game Over box takes that place at any moment.
    plays_to_game_over = False

    def __init__(self, artifacts):
        super().__init__(kwin.KWinSession(artifacts))

    def WaitFor(self, title):
        """The box, once it has the keyboard: KWin hands it over a moment after it shows."""
        box = self.session.WaitForWindow(title, hidden.RESUME_TIMEOUT_S, self.player.game)
        self.session.Focus(box)

    def Minimise(self, minimised):
        title = self.session.Title(self.player.window)
        self.session.RunScript(MINIMISE_SCRIPT % (kwin.JsString(title),
                                                  "true" if minimised else "false"))
        if minimised:
            # Until the keyboard has left it, KWin may not have minimised it yet.
            self.session.WaitForFocusOff(self.player.window)


def main():
    args, status = steps.Prepare("kwin-hidden", tools=())
    if args is None:
        return status
    missing = kwin.KWinSession.Missing()
    if missing:
        return steps.Unavailable("kwin-hidden", missing)
    display = KWinDisplay(args.artifacts)
    test = hidden.Test(display, args.game)
    try:
        return steps.RunSteps(test.Steps(), None, display.SaveShots, who="kwin-hidden")
    finally:
        display.Close()


if __name__ == "__main__":
    sys.exit(main())
