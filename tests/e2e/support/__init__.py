# SPDX-License-Identifier: GPL-3.0-or-later
"""Support for the end-to-end tests of the real game binary, and for the scripts and benchmarks
that show it on a private display. It imports no test; tests import it, never each other.

One file per concern:
  children.py       every child tied to the test (PR_SET_PDEATHSIG, its own process group, all
                    stopped by StopAll), so a killed test leaves no server or game behind
  steps.py          StepFailed and Interrupted, the skip-or-fail rule (SkipOrFail: exit 77, or 1
                    where QUENDA_REQUIRE_DISPLAY_TESTS=1), Prepare (command line, the tools and
                    modules a test needs, signals) and RunSteps
  tools.py          the one missing-tool rule (Missing), the one way to run a tool (Run,
                    Succeeds) and Unavailable, raised by a session that cannot be had here
  waiting.py        WaitUntil(what, condition, timeout): the one deadline loop
  session.py        PrivateSession: a temporary folder, a 0700 runtime directory, the one start
                    of a private D-Bus session bus, and StartGame with the whole environment
  xorg.py           X11Session: a private Xvfb (one rule for a free display) and its calls
  wayland.py        SwaySession and MutterSession: headless compositors (as nobody under root,
                    for sway); TracedSession, a compositor known from the game's own Wayland
                    traffic, and ProtocolLog, that traffic read from the game's log
  kwin.py           KWinSession: KDE Plasma's headless kwin_wayland, its fake-input keys, its
                    scripts' close requests and minimising, its D-Bus shots
  mutter_screen.py  mutter's screen cast over PipeWire, and MutterScreenSession: mutter on
                    Wayland with shots of its screen (the row flash under mutter)
  gnome.py          GnomeSession: GNOME's session, mutter with its own Xwayland and GNOME's
                    variables, the game choosing its platform; the screen from the cast
  sessions.py       every display session by its name (SESSIONS) and the Wayland ones (WAYLAND)
  picture.py        Picture, and Picture.Read: the one reader of xwd, PPM and PNG shots
  board.py          the playfield read out of a Picture; the spawn table and the palette
  steering.py       the player that fills a row
  hold.py           a game held still (SIGSTOP) while it is looked at, and let go on
  flash.py          a row flash watched on the screen (shots as fast as the tool allows), and
                    caught: the game held still while its first bar shows
  player.py         Player: the steps several tests share (launch, poll the screen, new game,
                    drop to game over, fill a row), on the display session's calls only
  wayland_player.py BlindPlayer: the player for a compositor that gives no shots (mutter)
  game_play.py      the steps of a player's first game (game_e2e_test.py, wayland_look.py)
  close.py          the close table: states, ways, the hang bound, the runner and its table
                    (close_e2e_test.py, wayland_close_e2e_test.py, the close benchmarks)
  with_display.py   a command line for shell users: runs a command on a private X display
  wayland_look.py   a command line: plays the game's steps under sway and saves its shots

The interface of a display session. A new one (another compositor) is a subclass of
PrivateSession in a module of its own, listed here and in sessions.py; windows are opaque strings:
  name                         what a table calls it (x11, sway, mutter, mutter-screen, kwin,
                               gnome)
  TOOLS, MODULES               what it needs; Missing() -> reason or None (tools.Missing)
  Start() -> str               start the bus (StartBus) and the display server; the display's
                               name. Raise tools.Unavailable when it cannot run here (a skip)
  platform                     the QT_QPA_PLATFORM value; DisplayVariables() -> dict adds the
                               display's variables (DISPLAY or WAYLAND_DISPLAY) to Environment()
  run_as                       Popen arguments (user=, group=) for the bus and the game, when
                               they must run as another account (sway under root: nobody)
  StartGame(path, args=(), env=None) -> Game   (from PrivateSession; Game.CheckAlive/Stop/pid/log)
  Windows(title_pattern, visible_only=False) -> [window]
  WaitForWindow(title_pattern, timeout, game=None, visible_only=False) -> window
  Focus(window)
  Keys(*keysyms, delay_ms=15)  X keysym names with xdotool's "ctrl+n" chords
  CloseRequest(window)         what a title bar's close button sends
  Shot(window) -> Picture      ShotFile(window, path) -> path (any format Picture.Read knows)
  ScreenShot() -> Picture or None
  Close()                      end games, server and bus (CloseDisplay() ends the server)
  blind                        True where no shot of a window can be played by (mutter, KWin)
  states, unreachable          the close table's states it is for and the (way, state) cases it
                               cannot reach (a way None: any way)
  frames_in_memory             Shot() is cheaper than ShotFile() (a screen cast)
  close_received_is_stamped    Protocol() stamps a close request's arrival (closed_at)
X11Session adds the X-only calls: SendProtocol, DestroyWindow, KillClient, EndServer, WmClass.
A blind session (mutter, KWin) is played by BlindPlayer from the game's traffic.

A test file holds only its steps:
    args, status = steps.Prepare("e2e")
    session = X11Session(args.artifacts); player = Player(session)
    session.Start(); player.Launch(args.game) ...
"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
