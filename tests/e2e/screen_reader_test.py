#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in the real game window, read over AT-SPI.

Runs the game under its own X server inside a private D-Bus session (dbus-run-session, which
starts the accessibility bus on demand) and walks the window's accessibility tree: the playfield
is a named picture whose description follows the game, and each counter is named after its
caption and labelled by it. Skipped (exit 77) where the AT-SPI bindings or Xvfb are missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_e2e_test import DisplayFree  # noqa: E402

SKIPPED = 77
DEMO = "Demo: coloured drops fall while no game runs"
GAME = "Game in progress: the board and the falling piece"


def Skip(reason):
    print(f"screen-reader: skipped: {reason}", file=sys.stderr)
    # Our own CI has every package installed: there a missing piece is a failure.
    return 1 if os.environ.get("QUENDA_REQUIRE_DISPLAY_TESTS") else SKIPPED


def StartXvfb(work):
    for number in range(100, 200):
        if not DisplayFree(number):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "800x600x24",
                                   "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                  stderr=open(os.path.join(work, "xvfb.log"), "w"))
        env = dict(os.environ, DISPLAY=f":{number}")
        for _ in range(100):
            if server.poll() is not None:
                break
            if subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                              capture_output=True).returncode == 0:
                return server, f":{number}"
            time.sleep(0.1)
        server.kill()
        server.wait()
    raise RuntimeError("no free X display for Xvfb")


def WaitFor(what, find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def Walk(node):
    yield node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield from Walk(child)


def main():
    game = os.path.abspath(sys.argv[1])
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
    except (ImportError, ValueError) as missing:
        return Skip(f"no AT-SPI bindings ({missing}); python3-pyatspi has them")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            return Skip(f"{tool} is missing")
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        return Skip("no D-Bus session; run me under dbus-run-session")

    work = tempfile.mkdtemp(prefix="quenda-a11y-")
    server, display = StartXvfb(work)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=work,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    for name in ("WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"):
        env.pop(name, None)
    process = subprocess.Popen([game], env=env)
    try:
        def FindApp():
            desktop = Atspi.get_desktop(0)
            for index in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(index)
                if app is not None and app.get_process_id() == process.pid:
                    return app
            return None
        app = WaitFor("the game on the accessibility bus", FindApp)
        nodes = WaitFor("the playfield in the tree", lambda: (
            lambda found: found if any(n.get_name() == "Playfield" for n in found) else None)(
                list(Walk(app))))

        failures = []

        def Check(condition, message):
            print(("ok   " if condition else "FAIL ") + message)
            if not condition:
                failures.append(message)

        playfield = next(n for n in nodes if n.get_name() == "Playfield")
        Check(playfield.get_role() == Atspi.Role.IMAGE,
              f"the playfield is an image (it is a {playfield.get_role_name()})")
        Check(playfield.get_description() == DEMO,
              f"at start the playfield shows the demo ({playfield.get_description()!r})")

        for caption, value in (("Rows", "0"), ("Level", "1")):
            counters = [n for n in nodes if n.get_name() == caption and n.get_description()]
            Check(len(counters) == 1, f"one counter is named {caption!r}")
            if not counters:
                continue
            counter = counters[0]
            Check(counter.get_description() == value,
                  f"{caption!r} reads {value!r} ({counter.get_description()!r})")
            labels = [relation.get_target(0).get_name()
                      for relation in counter.get_relation_set()
                      if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY]
            Check(labels == [caption], f"{caption!r} is labelled by its caption ({labels})")

        window = WaitFor("the game window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Quenda Stapelo$"], env=env,
            capture_output=True, text=True).stdout.split())[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True,
                       timeout=20)
        subprocess.run(["xdotool", "key", "ctrl+n"], env=env, check=True, timeout=20)
        try:
            WaitFor("the playfield to show the game", lambda: playfield.get_description() == GAME)
            Check(True, "after Ctrl+N the playfield shows the game")
        except AssertionError:
            Check(False, f"after Ctrl+N the playfield shows the game "
                         f"({playfield.get_description()!r})")
        return 1 if failures else 0
    finally:
        process.terminate()
        process.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
