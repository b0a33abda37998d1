#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's command line: what it prints and its exit code.

  command_line_test.py GAME                 every option, and the failed starts, without any
                                            display: an option that wrongly went on to open a
                                            window shows up as exit code 1 and the no-display
                                            line instead of its own result
  command_line_test.py GAME --on-display    Qt's start-up warnings reach stderr on a display that
                                            works (they are held back only while a fatal one
                                            could come); needs Xvfb, else exit 77

Every run has its own runtime directory and session bus, so no note about a missing runtime
directory or an autolaunched bus mixes into what is checked: stderr is matched in full.
"""
import argparse
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps, tools  # noqa: E402
from support.player import START_TIMEOUT_S, WINDOW_TITLE  # noqa: E402
from support.session import PrivateSession  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.xorg import DisplayFree, X11Session  # noqa: E402

USAGE = r"Usage: quenda-stapelo \[options\]\n"
VERSION = r"quenda-stapelo \d+\.\d+(\.\d+)?\n"
NO_SERVER = next(n for n in range(9000, 10000) if DisplayFree(n))  # a display nobody serves

# (arguments, extra environment, exit code, stream, a pattern the stream must match in full)
CASES = [
    (["--help"], {}, 0, "stdout",
     USAGE + r"(.*\n)*.*--version.*\n(.*\n)*.*--zoom <FACTOR>.*\n(.*\n)*"),
    (["-h"], {}, 0, "stdout", USAGE + r"(.*\n)*"),
    # --help with Qt's own options listed after ours, each with its value.
    (["--help-all"], {}, 0, "stdout",
     USAGE + r"(.*\n)*.*--help-all.*\n(.*\n)*\nQt's own options:\n"
     r"  -platform <name\[:options\]>\n(  -[a-z]+( <[^>]+>)?\n)*  -style <style>\n"
     r"(  -[a-z]+( <[^>]+>)?\n)*"),
    (["--version"], {}, 0, "stdout", VERSION),
    # Qt's own options, with their values, pass our check and go on to Qt.
    (["-style", "Fusion", "-platform", "offscreen", "--version"], {}, 0, "stdout", VERSION),
    (["--bogus"], {}, 2, "stderr",
     r"quenda-stapelo: Unknown option 'bogus'\.\n" + USAGE + r".*\n"),
    (["stray"], {}, 2, "stderr", r"quenda-stapelo: unexpected argument 'stray'\n" + USAGE),
    # A failed start: our one line in place of whatever Qt said.
    ([], {}, 1, "stderr",
     r"quenda-stapelo: cannot open a window on the display "
     r"\(neither DISPLAY nor WAYLAND_DISPLAY is set\)\n"),
    ([], {"DISPLAY": f":{NO_SERVER}"}, 1, "stderr",
     rf'quenda-stapelo: cannot open a window on the display ":{NO_SERVER}"\n'),
    ([], {"QT_QPA_PLATFORM": "wayland"}, 1, "stderr",
     r"quenda-stapelo: cannot open a window on the display \(WAYLAND_DISPLAY is not set\)\n"),
]
# A zoom factor from 1 to 4 is taken and the game goes on to the display; anything else is
# refused in one line, before any display is tried.
NO_DISPLAY = (r"quenda-stapelo: cannot open a window on the display "
              r"\(neither DISPLAY nor WAYLAND_DISPLAY is set\)\n")
CASES += [(["--zoom", value], {}, 1, "stderr", NO_DISPLAY) for value in ("1", "1.25", "2", "4")]
CASES += [(["--zoom=3"], {}, 1, "stderr", NO_DISPLAY)]
CASES += [(["--zoom", value], {}, 2, "stderr",
           r"quenda-stapelo: --zoom takes a factor from 1 to 4, such as 2 or 1\.5, not '"
           + re.escape(value) + r"'\n")
          for value in ("0.99", "4.01", "0", "-2", "two", "2x", "", "nan", "inf")]
# A harmless warning Qt gives while the application starts.
WARNING_ENV = {"QT_SCALE_FACTOR_ROUNDING_POLICY": "Bogus"}
WARNING = "Unknown scale factor rounding policy: Bogus. Supported values are: "


def WithoutDisplay(game):
    failures = 0
    with PrivateSession() as session:
        session.StartBus()
        for arguments, extra, code, stream, pattern in CASES:
            env = session.Environment(extra)
            try:
                run = subprocess.run([game, *arguments], env=env, capture_output=True,
                                     text=True, timeout=30)
            except subprocess.TimeoutExpired:
                print(f"FAIL {arguments} {extra}: still running after 30 s")
                failures += 1
                continue
            output = run.stdout if stream == "stdout" else run.stderr
            if run.returncode != code or not re.fullmatch(pattern, output):
                print(f"FAIL {arguments} {extra}: exit {run.returncode} (want {code}), "
                      f"{stream}:\n{output}")
                failures += 1
            else:
                print(f"ok   {arguments} {extra}: exit {code}")
    return 1 if failures else 0


def OnDisplay(game):
    missing = tools.Missing(("Xvfb", "xdotool", "dbus-daemon"))
    if missing is not None:
        return steps.SkipOrFail("command-line", missing)
    steps.OnSignals()
    with X11Session() as session:
        try:
            session.Start()
            started = session.StartGame(game, env=WARNING_ENV)
            session.WaitForWindow(WINDOW_TITLE, START_TIMEOUT_S, started)
            started.CheckAlive()
        except StepFailed as failure:
            print(f"FAIL the game did not start with {WARNING_ENV}: {failure}")
            return 1
        lines = started.Output().splitlines()
        if not any(line.startswith(WARNING) for line in lines):
            print(f"FAIL Qt's warning is not on stderr once the window shows: {lines}")
            return 1
        print(f"ok   with {WARNING_ENV} the window shows and Qt's warning reaches stderr")
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--on-display", action="store_true")
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    return OnDisplay(game) if args.on_display else WithoutDisplay(game)


if __name__ == "__main__":
    sys.exit(main())
