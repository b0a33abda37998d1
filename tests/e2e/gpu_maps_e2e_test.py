#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game paints in software, and keeps no GPU stack in its memory where none is needed: once
its window is on the screen and the demo runs, /proc/PID/maps holds no EGL, GL, Mesa, LLVM, gbm
or DRI library beyond the vendor-neutral dispatch stubs that Qt Gui itself is linked against
(libEGL.so.1, libGLX.so.0, libOpenGL.so.0, libGLdispatch.so.0), which load no driver on their
own. Checked on X11, under sway, which draws the windows' frames itself, and in GNOME's session
(mutter with its Xwayland and GNOME's variables), where the game opens on XWayland: it must map
Qt's xcb plugin there, not the Wayland one.

Under plain mutter on Wayland the window's only frame is Qt's own, and Qt 6.4 draws it only with
its EGL buffer integration loaded and an EGL display opened (with EGL kept out by an empty list
of EGL vendors, Qt warns and draws no frame): there the check is the other half of the bargain,
that the frame is still drawn, its window geometry larger than the client area the game has on
X11 (measured first, on a private X server, in the same run).

  gpu_maps_e2e_test.py GAME --platform {x11|sway|gnome|mutter} [--artifacts DIR]
"""
import argparse
import os
import re
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import steps, tools  # noqa: E402
from support.gnome import GnomeSession  # noqa: E402
from support.steps import StepFailed  # noqa: E402
from support.waiting import WaitUntil  # noqa: E402
from support.wayland import MutterSession, SwaySession  # noqa: E402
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
XCB_PLUGIN, WAYLAND_PLUGIN = "libqxcb.so", "libqwayland-generic.so"


def MappedFiles(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({line.split(None, 5)[5].strip() for line in maps
                       if len(line.split(None, 5)) == 6 and "/" in line.split(None, 5)[5]})


def CheckNoGpuStack(platform, game):
    game.CheckAlive()
    found = [path for path in MappedFiles(game.pid) if GPU_LIBRARY.search(path)]
    if found:
        raise StepFailed(f"{platform}: the game has a GPU stack mapped: {', '.join(found)}")


def ClientSize(args):
    """The game window's client area on a private X server, where nothing draws a frame."""
    with X11Session(args.artifacts) as session:
        session.Start()
        game = session.StartGame(args.game)
        # Found by its title, a window may not be mapped yet, and X refuses to read a window that
        # is not viewable (BadMatch, once in a loaded CI rehearsal): the shot waits for it.
        shot = session.Shot(session.WaitForWindow(TITLE, START_TIMEOUT_S, game, visible_only=True))
        return shot.width, shot.height


def OnX11(args):
    with X11Session(args.artifacts) as session:
        session.Start()
        game = session.StartGame(args.game)
        # Drawn once, on a window that is viewable (see ClientSize).
        session.Shot(session.WaitForWindow(TITLE, START_TIMEOUT_S, game, visible_only=True))
        time.sleep(DEMO_S)
        CheckNoGpuStack("X11", game)


def OnSway(args):
    with SwaySession(args.artifacts) as session:
        session.Start()
        game = session.StartGame(args.game)
        session.Focus(session.WaitForWindow(TITLE, START_TIMEOUT_S, game))
        time.sleep(DEMO_S)
        CheckNoGpuStack("sway", game)


def OnGnome(args):
    with GnomeSession(args.artifacts) as session:
        session.Start()
        game = session.StartGame(args.game)  # no QT_QPA_PLATFORM: the game chooses
        session.Focus(session.WaitForWindow(TITLE, START_TIMEOUT_S, game, visible_only=True))
        time.sleep(DEMO_S)
        CheckNoGpuStack("GNOME", game)
        plugins = [path for path in MappedFiles(game.pid)
                   if path.endswith((XCB_PLUGIN, WAYLAND_PLUGIN))]
        if [os.path.basename(path) for path in plugins] != [XCB_PLUGIN]:
            raise StepFailed(f"GNOME: the game did not open on XWayland alone; its platform "
                             f"plugins: {', '.join(plugins) or 'none'}")


def OnMutter(args):
    client = ClientSize(args)
    with MutterSession(args.artifacts) as session:
        session.Start()
        game = session.StartGame(args.game)
        session.WaitForWindow(TITLE, START_TIMEOUT_S, game)
        WaitUntil("a frame drawn under mutter", lambda: session.Protocol().frames, START_TIMEOUT_S,
                  0.05, game.CheckAlive)
        time.sleep(DEMO_S)
        game.CheckAlive()
        # The first toplevel's geometry is the game window's.
        match = GEOMETRY.search(game.Output())
        if match is None:
            raise StepFailed("mutter: the game set no window geometry")
        framed = (int(match[1]), int(match[2]))
        if not (framed[0] > client[0] and framed[1] > client[1]):
            raise StepFailed(f"mutter: the window is {framed[0]}x{framed[1]}, no larger than "
                             f"its {client[0]}x{client[1]} client area: Qt drew no frame")


# What each platform checks, and the sessions it needs.
PLATFORMS = {"x11": (OnX11, [X11Session]), "sway": (OnSway, [SwaySession]),
             "gnome": (OnGnome, [GnomeSession]), "mutter": (OnMutter, [X11Session, MutterSession])}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--platform", choices=sorted(PLATFORMS), required=True)

    def Needs(args, what):
        return [need for kind in PLATFORMS[args.platform][1] for need in getattr(kind, what)]
    args, status = steps.Prepare("gpu-maps", parser, lambda args: Needs(args, "TOOLS"),
                                 lambda args: Needs(args, "MODULES"))
    if args is None:
        return status
    try:
        PLATFORMS[args.platform][0](args)
    except tools.Unavailable as reason:
        return steps.SkipOrFail(f"gpu-maps {args.platform}", str(reason))
    except (StepFailed, steps.Interrupted, OSError) as failure:
        print(f"gpu-maps: FAILED {args.platform}: {failure}", file=sys.stderr)
        return 1
    print(f"gpu-maps: ok {args.platform}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
