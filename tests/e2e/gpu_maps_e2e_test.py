#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game paints in software, and keeps no GPU stack in its memory where none is needed: once
its window is on the screen and the demo runs, /proc/PID/maps holds no EGL, GL, Mesa, LLVM, gbm
or DRI library beyond the vendor-neutral dispatch stubs that Qt Gui itself is linked against
(libEGL.so.1, libGLX.so.0, libOpenGL.so.0, libGLdispatch.so.0), which load no driver on their
own. Checked on X11 and under sway, which draws the windows' frames itself.

Under mutter the window's only frame is Qt's own, and Qt 6.4 draws it only with its EGL buffer
integration loaded: there the check is the other half of the bargain, that the frame is still
drawn, its window geometry larger than the client area the game has on X11.

  gpu_maps_e2e_test.py GAME [--artifacts DIR] [--platforms x11,sway,mutter]
"""
import argparse
import os
import re
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps, wayland  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.xorg import X11Session  # noqa: E402

TITLE = "^Quenda Stapelo$"
START_TIMEOUT_S = 30
DEMO_S = 1.0  # a second of the demo after the first frame, for anything loaded lazily
# A library of a GPU stack, by its file name; the dispatch stubs Qt Gui links are not among them.
GPU_LIBRARY = re.compile(
    r"libEGL_|libGLX_|_dri\.so|/dri/|libLLVM|libgbm|libglapi|libdrm|libwayland-egl|"
    r"EglClientHwIntegration|libQt6OpenGL|wayland-graphics-integration-client|"
    r"xcbglintegrations|libvulkan")
GEOMETRY = re.compile(r"-> xdg_surface@\d+\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)")


def MappedFiles(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({line.split(None, 5)[5].strip() for line in maps
                       if len(line.split(None, 5)) == 6 and "/" in line.split(None, 5)[5]})


def CheckNoGpuStack(platform, game):
    game.CheckAlive()
    found = [path for path in MappedFiles(game.pid) if GPU_LIBRARY.search(path)]
    if found:
        raise StepFailed(f"{platform}: the game has a GPU stack mapped: {', '.join(found)}")


def OnX11(args, client_size):
    with X11Session(args.artifacts) as session:
        session.Start()
        game = session.StartGame(args.game)
        window = session.WaitForWindow(TITLE, START_TIMEOUT_S, game)
        shot = session.Shot(window)
        time.sleep(DEMO_S)
        CheckNoGpuStack("X11", game)
        client_size["x11"] = (shot.width, shot.height)


def OnSway(args, _client_size):
    with wayland.SwaySession(args.artifacts) as session:
        session.Start()
        game = session.StartGame(args.game)
        session.Focus(session.WaitForWindow(TITLE, START_TIMEOUT_S, game))
        time.sleep(DEMO_S)
        CheckNoGpuStack("sway", game)


def OnMutter(args, client_size):
    with wayland.MutterSession(args.artifacts) as session:
        session.Start()
        game = session.StartGame(args.game)
        session.WaitForWindow(TITLE, START_TIMEOUT_S, game)
        deadline = time.monotonic() + START_TIMEOUT_S
        while session.Protocol().frames == 0:
            game.CheckAlive()
            if time.monotonic() > deadline:
                raise StepFailed(f"mutter: no frame drawn within {START_TIMEOUT_S} s")
            time.sleep(0.05)
        time.sleep(DEMO_S)
        game.CheckAlive()
        # The first toplevel's geometry is the game window's.
        match = GEOMETRY.search(game.Output())
        if match is None:
            raise StepFailed("mutter: the game set no window geometry")
        framed = (int(match[1]), int(match[2]))
        client = client_size.get("x11")
        if client is None:
            raise wayland.Unavailable("the client area to compare with comes from the X11 run, "
                                      "which did not run")
        if not (framed[0] > client[0] and framed[1] > client[1]):
            raise StepFailed(f"mutter: the window is {framed[0]}x{framed[1]}, no larger than "
                             f"its {client[0]}x{client[1]} client area: Qt drew no frame")


PLATFORMS = {"x11": (OnX11, steps.X11_TOOLS, None),
             "sway": (OnSway, wayland.SwaySession.TOOLS, wayland.SwaySession),
             "mutter": (OnMutter, wayland.MutterSession.TOOLS, wayland.MutterSession)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--platforms", default="x11,sway,mutter")
    args, status = steps.Prepare("gpu-maps", parser, tools=())
    if args is None:
        return status
    client_size = {}
    failed = 0
    for name in args.platforms.split(","):
        check, tools, session_class = PLATFORMS[name]
        missing = steps.MissingTools(f"gpu-maps {name}", tools)
        if missing is None and session_class is not None and session_class.Missing():
            missing = steps.Unavailable(f"gpu-maps {name}", session_class.Missing())
        if missing is not None:
            if missing != steps.SKIPPED:
                return missing
            continue
        try:
            check(args, client_size)
            print(f"gpu-maps: ok {name}", flush=True)
        except wayland.Unavailable as reason:
            status = steps.Unavailable(f"gpu-maps {name}", str(reason))
            if status != steps.SKIPPED:
                return status
        except (StepFailed, steps.Interrupted, OSError) as failure:
            print(f"gpu-maps: FAILED {name}: {failure}", file=sys.stderr)
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
