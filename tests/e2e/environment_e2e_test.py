#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the start lends Qt through the environment, seen from outside: --zoom N makes the game
window N times larger, on top of a scale factor the user set; and the mail handler the Info
dialog's link starts gets the user's environment back, without the zoom's QT_SCALE_FACTOR,
the game's QT_XCB_NO_MITSHM (X11) or QT_WAYLAND_DISABLE_WINDOWDECORATION (sway, which draws
the frames), and with every value the user set passed on as it was. The mail handler is a
stand-in xdg-open, first on the game's PATH, that writes its environment down.

  environment_e2e_test.py GAME [--compositor sway] [--artifacts DIR]
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps, tools  # noqa: E402
from support.player import BOX_TIMEOUT_S, INFO_TITLE, START_TIMEOUT_S, WINDOW_TITLE  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402
from support.wayland import SwaySession  # noqa: E402
from support.xorg import X11Session  # noqa: E402

HANDLER_TIMEOUT_S = 10
# The variables the start may lend, by display: none of them may reach the mail handler but as
# the user had it.
LENT = {"x11": ("QT_SCALE_FACTOR", "QT_XCB_NO_MITSHM"),
        "sway": ("QT_SCALE_FACTOR", "QT_XCB_NO_MITSHM", "QT_WAYLAND_DISABLE_WINDOWDECORATION")}


class Test:
    def __init__(self, session, game):
        self.session = session
        self.game = game
        # In the runtime folder, which belongs to whoever the game runs as (nobody under sway
        # as root): the handler writes its environment beside itself.
        self.folder = os.path.join(session.runtime_dir, "handler")
        os.mkdir(self.folder)
        os.chmod(self.folder, 0o755)
        self.handler = os.path.join(self.folder, "xdg-open")
        with open(self.handler, "w") as script:
            script.write('#!/bin/sh\nexec env -0 > "${XDG_RUNTIME_DIR}/handler-env"\n')
        os.chmod(self.handler, 0o755)
        self.written = os.path.join(session.runtime_dir, "handler-env")

    def Launch(self, args=(), env=None):
        game = self.session.StartGame(self.game, args, env)
        # Viewable: X has no picture of a window that is not mapped yet.
        window = self.session.WaitForWindow(WINDOW_TITLE, START_TIMEOUT_S, game,
                                            visible_only=True)
        return game, window

    def Size(self, window, game):
        """The game window's size in pixels, once it has drawn (not one colour only)."""
        def Drawn():
            shot = self.session.Shot(window)
            return shot if len({pixel for row in shot.rows[:40] for pixel in row}) > 2 else None
        shot = WaitUntil("the game window to draw", Drawn, START_TIMEOUT_S, 0.05, game.CheckAlive)
        return shot.width, shot.height

    def ZoomMakesTheWindowLarger(self, _):
        sizes = {}
        for name, args, env in (("plain", (), {}), ("zoom 2", ("--zoom", "2"), {}),
                                ("zoom 2 on the user's 1.5", ("--zoom", "2"),
                                 {"QT_SCALE_FACTOR": "1.5"})):
            game, window = self.Launch(args, env)
            try:
                sizes[name] = self.Size(window, game)
            finally:
                game.Stop()
        width, height = sizes["plain"]
        wanted = {"zoom 2": (2 * width, 2 * height),
                  "zoom 2 on the user's 1.5": (3 * width, 3 * height)}
        for name, size in wanted.items():
            if sizes[name] != size:
                raise StepFailed(f"with {name} the game window is {sizes[name][0]}x"
                                 f"{sizes[name][1]}, not {size[0]}x{size[1]} ({width}x{height} "
                                 "without)")
        print("environment-e2e: " + ", ".join(f"{name} {w}x{h}" for name, (w, h) in sizes.items()))

    def HandlerEnvironment(self, user):
        """The environment the mail handler got from a game started with --zoom 2 and the
        user's variables, its Info link opened by keyboard."""
        if os.path.exists(self.written):
            os.remove(self.written)
        env = dict(user, PATH=self.folder + os.pathsep + os.environ.get("PATH", ""))
        game, window = self.Launch(("--zoom", "2"), env)
        try:
            self.session.Focus(window)
            self.session.Keys("ctrl+a")
            self.session.WaitForWindow(INFO_TITLE, BOX_TIMEOUT_S, game)
            # OK has the keyboard; Tab takes it to the link, where Return opens it.
            self.session.Keys("Tab", "Return")
            WaitUntil("the mail handler to write its environment",
                      lambda: os.path.exists(self.written) and os.path.getsize(self.written),
                      HANDLER_TIMEOUT_S, 0.05, game.CheckAlive)
            with open(self.written, "rb") as written:
                pairs = [entry.decode(errors="replace").split("=", 1)
                         for entry in written.read().split(b"\0") if b"=" in entry]
            return dict(pairs)
        finally:
            game.Stop()

    def Check(self, user):
        got = self.HandlerEnvironment(user)
        wrong = [f"{variable}={got.get(variable)!r} where the user had it "
                 + ("unset" if variable not in user else repr(user[variable]))
                 for variable in LENT[self.session.name] if got.get(variable) != user.get(variable)]
        if wrong:
            raise StepFailed("the mail handler got " + "; ".join(wrong))

    def HandlerGetsNoneOfWhatWasLent(self, _):
        self.Check({})

    def HandlerGetsTheUsersOwnValues(self, _):
        self.Check({variable: value for variable, value in
                    (("QT_SCALE_FACTOR", "1.5"), ("QT_XCB_NO_MITSHM", "0"),
                     ("QT_WAYLAND_DISABLE_WINDOWDECORATION", "0"))
                    if variable in LENT[self.session.name]})

    def Steps(self):
        found = [("the mail handler gets none of what the start lent",
                  self.HandlerGetsNoneOfWhatWasLent),
                 ("the mail handler gets the user's own values",
                  self.HandlerGetsTheUsersOwnValues)]
        if self.session.name == "x11":
            found.insert(0, ("--zoom makes the window larger", self.ZoomMakesTheWindowLarger))
        return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compositor", choices=("sway",))
    kinds = {None: X11Session, "sway": SwaySession}
    args, status = steps.Prepare("environment-e2e", parser,
                                 lambda args: kinds[args.compositor].TOOLS,
                                 lambda args: kinds[args.compositor].MODULES)
    if args is None:
        return status
    try:
        session = kinds[args.compositor](args.artifacts)
        session.Start()
    except tools.Unavailable as reason:
        return steps.SkipOrFail("environment-e2e", str(reason))
    try:
        return steps.RunSteps(Test(session, args.game).Steps(), None, who="environment-e2e")
    finally:
        session.Close()


if __name__ == "__main__":
    sys.exit(main())
