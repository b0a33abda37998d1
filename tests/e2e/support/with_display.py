#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command on a private X display, for the shell scripts that show the game:

  with_display.py [--screen WxHxD] [--no-bus] -- COMMAND [ARGS...]

Starts Xvfb on a free display and a private D-Bus session, runs COMMAND with DISPLAY,
XDG_RUNTIME_DIR (a 0700 folder), DBUS_SESSION_BUS_ADDRESS and QT_QPA_PLATFORM=xcb set and the
desktop's other display variables removed, and ends the server, the bus and whatever COMMAND left
behind when it returns or this script is stopped. Exits with COMMAND's status; 2 when there is
no display to be had.
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import children, steps, tools  # noqa: E402
from support.xorg import X11Session  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screen", default="800x600x24")
    parser.add_argument("--no-bus", action="store_true", help="no private session bus")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    missing = tools.Missing(("Xvfb", "xdotool") + (() if args.no_bus else ("dbus-daemon",)))
    if missing is not None:
        print(f"with-display: {missing}", file=sys.stderr)
        return 2
    steps.OnSignals()
    session = X11Session(screen=args.screen)
    if args.no_bus:
        session.StartBus = lambda: None
    try:
        session.Start()
        env = session.Environment({"QUENDA_PRIVATE_DISPLAY": session.display})
        child = children.Spawn(command, env=env)
        status = child.wait()
        return 128 - status if status < 0 else status  # a signal as a shell reports it
    except steps.StepFailed as failure:
        print(f"with-display: {failure}", file=sys.stderr)
        return 2
    except steps.Interrupted as stop:
        print(f"with-display: {stop}", file=sys.stderr)
        return 1
    finally:
        children.StopAll()
        session.Close()


if __name__ == "__main__":
    sys.exit(main())
