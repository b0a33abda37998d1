# SPDX-License-Identifier: GPL-3.0-or-later
"""What every end-to-end test does around its steps: the skip-or-fail rule for missing tools,
its command line, signals turned into an orderly stop, and running named steps in order."""
import argparse
import os
import signal
import subprocess
import sys
import time

from . import children

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for the end-to-end tests
X11_TOOLS = ("Xvfb", "xdotool", "xwd", "dbus-daemon")


class StepFailed(Exception):
    pass


class Interrupted(Exception):
    pass


def SkipOrFail(who, reason):
    """The exit code for a test that cannot run here: skipped, since a package build may have no
    display at all, but failed where QUENDA_REQUIRE_DISPLAY_TESTS=1 (our own CI has everything)."""
    print(f"{who}: {reason}", file=sys.stderr)
    return 1 if os.environ.get("QUENDA_REQUIRE_DISPLAY_TESTS") == "1" else SKIPPED


def OnSignals(signals=(signal.SIGTERM, signal.SIGINT, signal.SIGHUP)):
    """Turns the signals into Interrupted, so that finally blocks stop the children. Handled here,
    they also reach the game with their default action when this script was started with one of
    them ignored (nohup)."""
    def Raise(number, _frame):
        raise Interrupted(f"stopped by signal {number}")
    for number in signals:
        signal.signal(number, Raise)


def Prepare(who, parser=None, tools=X11_TOOLS, modules=()):
    """The start of every end-to-end test: reads GAME and --artifacts (and whatever else the
    parser was given), applies the skip-or-fail rule to the tools and Python modules it needs,
    makes the artifacts folder and installs the signal handlers. Returns (args, None), or (None,
    exit code) when the test cannot run here. tools and modules may be functions of the parsed
    arguments."""
    from .tools import Missing  # tools.py raises this module's StepFailed
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--artifacts", default=os.getcwd())
    args = parser.parse_args()
    args.game = os.path.abspath(args.game)
    missing = Missing(tools(args) if callable(tools) else tools,
                      modules(args) if callable(modules) else modules)
    if missing is not None:
        return None, SkipOrFail(who, missing)
    if not os.access(args.game, os.X_OK):
        print(f"{who}: no game binary at {args.game}", file=sys.stderr)
        return None, 1
    os.makedirs(args.artifacts, exist_ok=True)
    OnSignals()
    return args, None


def RunSteps(steps, context, on_failure=None, who="e2e"):
    """Runs (name, action) steps in order, action(context), printing each as it passes. On a
    failure it names the step, calls on_failure() for the shots to keep, and returns 1; 0 when
    all passed. Every child is stopped in any case."""
    started = time.monotonic()
    step = "setting up"
    try:
        for step, action in steps:
            action(context)
            print(f"{who}: ok {step} ({time.monotonic() - started:.1f} s)", flush=True)
        return 0
    except (StepFailed, Interrupted, OSError, subprocess.SubprocessError) as failure:
        print(f"{who}: FAILED at step {step}: {failure}", file=sys.stderr)
        if on_failure is not None:
            try:
                for saved in on_failure():
                    if saved:
                        print(f"{who}: saved {saved}", file=sys.stderr)
            except Exception as also:  # the shots are a help, never the verdict
                print(f"{who}: could not save the shots: {also}", file=sys.stderr)
        return 1
    finally:
        children.StopAll()
