# SPDX-License-Identifier: GPL-3.0-or-later
"""Support for the end-to-end tests of the real game binary, and for the scripts and benchmarks
that show it on a private display.

One file per concern:
  children.py      every child tied to the test (PR_SET_PDEATHSIG, its own process group, all
                   stopped by StopAll), so a killed test leaves no server or game behind
  steps.py         StepFailed and Interrupted, the skip-or-fail rule (exit 77 when a tool is
                   missing, 1 where QUENDA_REQUIRE_DISPLAY_TESTS=1), Prepare (command line,
                   signals) and RunSteps
  session.py       PrivateSession: a temporary folder, a 0700 runtime directory, a private D-Bus
                   session bus, and StartGame with the whole environment set here
  xorg.py          X11Session: a private Xvfb (one rule for a free display) and its calls
  picture.py       Picture: a shot as RGB pixels
  board.py         the playfield read out of a Picture; the spawn table and the palette
  steering.py      the player that fills a row
  flash.py         a row flash watched on the screen (fast xwd frames, where the bars are due)
  player.py        Player: the steps several tests share (launch, poll the screen, new game,
                   drop to game over, fill a row), on the display session's calls only
  with_display.py  a command line for shell users: runs a command on a private X display

The interface of a display session, which a Wayland session implements as X11Session does
(subclass PrivateSession; windows are opaque strings):
  Start() -> str              start the bus and the display server; the display's name
  platform                    the QT_QPA_PLATFORM value; DisplayVariables() -> dict adds the
                              display's variables (DISPLAY or WAYLAND_DISPLAY) to Environment()
  StartGame(path, args=(), env=None) -> Game    (from PrivateSession; Game.CheckAlive/Stop/pid/log;
                              game_popen holds more Popen arguments for it, user= for one)
  Windows(title_pattern, visible_only=False) -> [window]
  WaitForWindow(title_pattern, timeout, game=None, visible_only=False) -> window
  Focus(window)
  Keys(*keysyms, delay_ms=15)  X keysym names with xdotool's "ctrl+n" chords
  CloseRequest(window)         what a title bar's close button sends
  Shot(window) -> Picture      ScreenShot() -> Picture or None
  Close()                      end games, server and bus (CloseDisplay() ends the server)
X11Session adds the X-only calls: SendProtocol, DestroyWindow, KillClient, EndServer, WmClass,
ShotFile.

A test file holds only its steps:
    args, status = steps.Prepare("e2e")
    session = X11Session(args.artifacts); player = Player(session)
    session.Start(); player.Launch(args.game) ...
"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
