#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How often the game survives its Game menu used by keyboard under a Wayland compositor: a game
is started, then Alt+G opens the menu and a letter chooses an entry, over and over, each use
waiting until the menu's popup has come and gone, until USES uses are done (--entries shortcuts:
the same boxes by Ctrl+A, Ctrl+N and Ctrl+S, with no menu). With --entries break
the entry is Break (two uses a cycle: the game pauses, then goes on); with --entries boxes it is
About, New and Stop in turn, and each use waits until the box or Info has the keyboard, then
answers at once, as a player typing in one burst does: Return in Info (which must press OK, not
open the mail link beside it) and Escape in the boxes (No: the game goes on). Every PER_GAME
uses the game is ended by SIGTERM, which ends it as closing its window does, with a sanitizer
build's leak check. Prints the uses, the games that ended on their own (an abort), the leak
reports, the boxes that never got the keyboard and the links Return opened, and ends with
status 1 if any of them is not 0 (77 without the compositor's tools). Run it as

  taskset -c 0,1 bench/wayland_menu.py GAME --compositor sway|mutter|kwin
      [--entries break|boxes|shortcuts]
      [--uses N] [--per-game N]

GAME is best the sanitizer build (build/asan/app/quenda-stapelo); with
ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 its allocations are slow enough that a race
in the take-down of a window shows within a few hundred uses (the asan suite runs 500 uses of
Break under mutter so). The popup is seen in the game's own
Wayland traffic (WAYLAND_DEBUG=client): xdg_surface.get_popup when it opens, xdg_popup.destroy
when it goes. Needs what the e2e tests need for that compositor (scripts/setup.sh --test).
"""
import argparse
import os
import re
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from support import kwin, player, wayland  # noqa: E402
from support.session import WAYLAND_TRAFFIC  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402

WAIT_S = 10
POLL_S = 0.002
# A box that has not had the keyboard this long after it was made has not got it at all: a
# player would see it in front and deaf.
KEYBOARD_S = 3
# The entries of --entries boxes: the letter that chooses each in the open menu, the title of
# what it opens and the key that answers that at once.
BOXES = (("a", "Info", "Return"), ("n", "New Game", "Escape"), ("s", "Stop Game", "Escape"))
LEAK = re.compile(r"^(Direct|Indirect) leak of (\d+) byte")
ABORT = re.compile(r"Assertion|AddressSanitizer|runtime error|Aborted")
# The status without the compositor's tools, which the test suite takes for a skip.
SKIPPED = 77


class E2e:
    """All this script takes from the e2e support package besides its protocol log and its wait:
    a headless compositor session, the game started in it with its window focused, and keys
    typed into it."""

    def __init__(self, compositor):
        kind = {"sway": wayland.SwaySession, "mutter": wayland.MutterSession,
                "kwin": kwin.KWinSession}[compositor]
        missing = kind.Missing()
        if missing:
            print(f"wayland_menu: {missing}", file=sys.stderr)
            sys.exit(SKIPPED)
        self.session = kind()
        self.session.Start()
        # mutter hands the keyboard to a menu's popup; sway keeps it with the window.
        self.popup_takes_the_keyboard = compositor == "mutter"

    def Launch(self, path, env):
        game = self.session.StartGame(path, env=dict(env, WAYLAND_DEBUG="client"))
        window = self.session.WaitForWindow(player.WINDOW_TITLE, player.START_TIMEOUT_S, game)
        self.session.Focus(window)
        return game

    def Keys(self, *keys):
        self.session.Keys(*keys, delay_ms=1)

    def Close(self):
        self.session.Close()


def Wait(what, condition, game):
    """The support's one wait, on the dead game's status too: the abort is what this counts."""
    return WaitUntil(what, condition, WAIT_S, poll_s=POLL_S, alive=game.CheckAlive)


def Report(path):
    """The leak reports and the abort lines in a game's output, without the Wayland traffic."""
    with open(path, errors="replace") as text:
        lines = [line for line in text.read().splitlines() if not WAYLAND_TRAFFIC.match(line)]
    leaks = [line for line in lines if LEAK.match(line)]
    aborts = [line for line in lines if ABORT.search(line)]
    return leaks, aborts, lines[-3:]


class MailHandler:
    """A stand-in xdg-open, first on the game's PATH, that counts the links the game opens."""

    def __init__(self, session):
        # In the runtime folder, which belongs to whoever the game runs as (nobody as root).
        folder = os.path.join(session.runtime_dir, "handler")
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, 0o755)
        with open(os.path.join(folder, "xdg-open"), "w") as script:
            script.write('#!/bin/sh\necho "$1" >> "${XDG_RUNTIME_DIR}/links-opened"\n')
        os.chmod(os.path.join(folder, "xdg-open"), 0o755)
        self.opened = os.path.join(session.runtime_dir, "links-opened")
        self.env = {"PATH": folder + os.pathsep + os.environ.get("PATH", "")}

    def Count(self):
        try:
            with open(self.opened) as links:
                return len(links.read().splitlines())
        except FileNotFoundError:
            return 0


def OpenTheMenu(e2e, log, game):
    """Alt+G, and a wait until the popup has come; under mutter, until it has the keyboard, as a
    player sees the menu before typing its letter: mutter dismisses a popup whose letter came
    before the popup had the keyboard."""
    before = log.Update().popups_made
    e2e.Keys("alt+g")
    Wait("the menu to open", lambda: log.Update().popups_made > before, game)
    if e2e.popup_takes_the_keyboard:
        Wait("the menu to have the keyboard",
             lambda: log.Update().focused and log.focus is None, game)


def UseBreak(e2e, log, game, _use):
    e2e.Keys("b")
    Wait("the menu to go", lambda: log.Update().popups_gone >= log.popups_made, game)
    return True


def UseShortcut(e2e, log, game, use):
    """As UseBox, by the entry's shortcut (Ctrl and its letter) from the game window."""
    return UseBox(e2e, log, game, use, "ctrl+")


def UseBox(e2e, log, game, use, modifier=""):
    """Opens the box or Info of this use from the open menu and answers it once it has the
    keyboard; False when it never got the keyboard."""
    letter, title, answer = BOXES[use % len(BOXES)]
    known = set(log.Update().toplevels)
    e2e.Keys(modifier + letter)
    box = Wait(f"the window titled {title}", lambda: next(
        (toplevel for toplevel, name in log.Update().toplevels.items()
         if name == title and toplevel not in known), None), game)
    try:
        WaitUntil(f"the keyboard in {title}", lambda: log.Update().focus == box, KEYBOARD_S,
                  poll_s=POLL_S, alive=game.CheckAlive)
    except StepFailed:
        return False
    e2e.Keys(answer)
    Wait(f"{title} to go", lambda: box not in log.Update().toplevels, game)
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--compositor", choices=("sway", "mutter", "kwin"), required=True)
    parser.add_argument("--entries", choices=("break", "boxes", "shortcuts"), default="break")
    parser.add_argument("--uses", type=int, default=5000)
    parser.add_argument("--per-game", type=int, default=500)
    args = parser.parse_args()
    e2e = E2e(args.compositor)
    keep = tempfile.mkdtemp(prefix="wayland-menu-")  # the logs of the games that failed
    handler = MailHandler(e2e.session)
    use_entry = {"break": UseBreak, "boxes": UseBox, "shortcuts": UseShortcut}[args.entries]
    uses, games, ended, leaks, stuck, deaf = 0, 0, [], [], [], []
    started = time.monotonic()
    try:
        while uses < args.uses:
            game = e2e.Launch(args.game, handler.env)
            games += 1
            # The popups the game made and took down so far, and the window with the keyboard.
            # mutter hands the keyboard to a popup and back to the window after it has gone: a
            # key typed in between goes to the popup's dead surface and is lost.
            log = wayland.ProtocolLog(game.log)
            try:
                # Active, not only with the keyboard: Qt drops a shortcut typed before its window
                # is active, which a slow start (the sanitizers' full unwinder) shows.
                Wait("the game window active",
                     lambda: log.Update().focus and log.active, game)
                window = log.focus
                e2e.Keys("ctrl+n")  # Break is there only while a game runs
                for _ in range(min(args.per_game, args.uses - uses)):
                    if args.entries != "shortcuts":  # a shortcut opens its box with no menu
                        OpenTheMenu(e2e, log, game)
                    if not use_entry(e2e, log, game, uses):
                        uses += 1
                        deaf.append(uses)
                        print(f"wayland_menu: use {uses}: the box never got the keyboard",
                              flush=True)
                        break  # the game starts again
                    Wait("the keyboard back in the game window",
                         lambda: log.Update().focus == window, game)
                    uses += 1
            except StepFailed as failure:
                uses += 1
                over = "Game Over" in log.Update().toplevels.values()
                if game.process.poll() is None and not over:
                    stuck.append((uses, str(failure)))  # counted, and the game starts again
                print(f"wayland_menu: use {uses}: {failure} (the game's log: {game.log})",
                      flush=True)
            on_its_own = game.process.poll() is not None
            game.Stop()
            status = game.process.returncode
            game_leaks, aborts, last = Report(game.log)
            if game_leaks:
                leaks.append((uses, game_leaks))
            if on_its_own or status != 0 or aborts or game_leaks:
                # Kept, since the session's folder goes with it.
                kept = shutil.copy(game.log, os.path.join(keep, f"game-{games}.txt"))
            if on_its_own or status != 0 or aborts:
                ended.append((uses, status))
                print(f"wayland_menu: game {games} at use {uses}: status {status}: "
                      + " | ".join(aborts[:2] or last) + f" (kept: {kept})", flush=True)
    finally:
        e2e.Close()
        if not os.listdir(keep):
            os.rmdir(keep)
    seconds = time.monotonic() - started
    print(f"{args.compositor}: {uses} menu uses in {games} games, {seconds:.0f} s; "
          f"{len(ended)} games aborted or ended with a status other than 0, "
          f"{sum(len(found) for _, found in leaks)} leak reports in {len(leaks)} games, "
          f"{len(stuck)} uses where the popup or the box did not come or go in {WAIT_S} s, "
          f"{len(deaf)} boxes without the keyboard after {KEYBOARD_S} s, "
          f"{handler.Count()} links opened")
    for number, found in leaks:
        print(f"  by use {number}: " + " | ".join(found[:4]))
    return 1 if ended or leaks or stuck or deaf or handler.Count() else 0


if __name__ == "__main__":
    sys.exit(main())
