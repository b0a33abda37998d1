# SPDX-License-Identifier: GPL-3.0-or-later
"""GNOME's Wayland session as a player has it, headless: mutter as the Wayland compositor with
its own Xwayland, the session's variables set as GNOME sets them, and the game started without
QT_QPA_PLATFORM, so that it chooses its window system itself (XWayland, where mutter draws the
frame from the window's hints).

mutter names the public X display in its log ("Using public X11 display :N") and writes its
Xauthority to .mutter-Xwaylandauth.* in the runtime directory. The windows, keys, close requests
and client shots are the X11 session's (xorg.X11Session) on that display; the screen, frames and
title bars included, comes from mutter's screen cast (mutter_screen). mutter refuses to start
Xwayland unless /tmp/.X11-unix is writable by everyone (mode 1777, as systemd makes it); where
it is missing or narrower and this test is root, it is made so.
"""
import glob
import os
import re
import stat
import subprocess

from . import children, mutter_screen, tools
from .steps import StepFailed
from .waiting import WaitUntil
from .xorg import X11Session

GNOME_TOOLS = ("mutter", "Xwayland", "dbus-daemon", "xdotool", "xprop", "xwininfo", "xwd")
GNOME_DISPLAY = "wayland-quenda-gnome"
START_S = 30
X11_UNIX = "/tmp/.X11-unix"
PUBLIC_DISPLAY = re.compile(r"Using public X11 display (:\d+)")


class GnomeSession(X11Session):
    name = "gnome"
    platform = None  # the game chooses, as it does on a GNOME desktop
    SCREEN = (1024, 768)
    TOOLS = GNOME_TOOLS + mutter_screen.SCREEN_TOOLS
    MODULES = mutter_screen.SCREEN_MODULES

    def __init__(self, artifacts=None):
        super().__init__(artifacts)
        self.wayland_display = None
        self.xauthority = None
        self.cast = None
        self.servers = []
        # mutter, PipeWire and WirePlumber keep their state under HOME: one of the session's own.
        self.home = os.path.join(self.runtime_dir, "home")
        os.mkdir(self.home, 0o700)

    @classmethod
    def Missing(cls):
        return tools.Missing(cls.TOOLS, cls.MODULES)

    def SessionVariables(self):
        """What GNOME's Wayland session sets for every program in it."""
        return {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_TYPE": "wayland",
                "XDG_SESSION_DESKTOP": "gnome", "DESKTOP_SESSION": "gnome"}

    def Environment(self, extra=None):
        return super().Environment(dict({"HOME": self.home}, **(extra or {})))

    def DisplayVariables(self):
        found = dict(self.SessionVariables())
        if self.wayland_display:
            found["WAYLAND_DISPLAY"] = self.wayland_display
        if self.display:
            found.update(DISPLAY=self.display, XAUTHORITY=self.xauthority)
        return found

    def Start(self):
        self.StartBus()
        _EnsureX11UnixDirectory()
        log_path = os.path.join(self.tmp, "mutter.log")
        mutter = children.Spawn(
            ["mutter", "--wayland", "--headless", "--virtual-monitor",
             f"{self.SCREEN[0]}x{self.SCREEN[1]}", "--wayland-display", GNOME_DISPLAY],
            env=self.Environment(self.SessionVariables()), stdout=self.Log("mutter.log"),
            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.servers = [mutter]

        def Named():
            with open(log_path, errors="replace") as log:
                public = PUBLIC_DISPLAY.search(log.read())
            auth = glob.glob(os.path.join(self.runtime_dir, ".mutter-Xwaylandauth.*"))
            ready = os.path.exists(os.path.join(self.runtime_dir, GNOME_DISPLAY))
            return (public[1], auth[0]) if public and auth and ready else None

        def Running():
            if mutter.poll() is not None:
                raise StepFailed(f"mutter exited with status {mutter.returncode} "
                                 f"(see {log_path})")
        self.display, self.xauthority = WaitUntil(f"mutter to name its X display (see {log_path})",
                                                  Named, START_S, 0.05, Running)
        self.wayland_display = GNOME_DISPLAY
        # Xwayland starts when the first X client connects: this one waits for it.
        self._Run("xdotool", "getdisplaygeometry", timeout=START_S)
        self.servers = mutter_screen.StartPipeWire(self) + self.servers
        self.cast = mutter_screen.ScreenCast(self)
        return self.display

    # The screen cast's tools talk to the session as its other children do.
    def ClientEnvironment(self):
        return self.Environment()

    def Spawn(self, args, log, env=None):
        return children.Spawn(args, env=self.Environment(env), stdout=log,
                              stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def ScreenShot(self):
        """The monitor as mutter shows it, frames included."""
        return None if self.cast is None else self.cast.ScreenShot(*self.SCREEN)

    def ScreenFile(self, path):
        """One frame of the monitor as a PNG at path."""
        return self.cast.Frame(path)

    def Property(self, window, name):
        """An X property of the window as xprop prints it after the '=' ('' when unset)."""
        out = self._Run("xprop", "-id", str(window), name, timeout=20)
        return out.split("=", 1)[1].strip() if "=" in out else ""

    def FrameRect(self, window):
        """The window with mutter's frame on the screen: (x, y, width, height)."""
        # xwininfo's absolute corner, not xdotool's, which adds the frame's offset once more.
        info = self._Run("xwininfo", "-id", str(window), timeout=20)
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info,
                                 re.M))
        left, right, top, bottom = (int(v) for v in
                                    self.Property(window, "_NET_FRAME_EXTENTS").split(","))
        return (int(values["Absolute upper-left X"]) - left,
                int(values["Absolute upper-left Y"]) - top,
                int(values["Width"]) + left + right, int(values["Height"]) + top + bottom)

    def EndServer(self):
        raise StepFailed("mutter's Xwayland is mutter's to end")

    def CloseDisplay(self):
        if self.cast is not None:
            self.cast.Close()
            self.cast = None
        for child in reversed(self.servers):
            children.Stop(child)
        self.servers = []
        self.server = None
        self.display = self.wayland_display = None


def _EnsureX11UnixDirectory():
    try:
        info = os.lstat(X11_UNIX)
    except FileNotFoundError:
        info = None
    if info is not None and stat.S_IMODE(info.st_mode) == 0o1777:
        return
    if os.getuid() != 0:
        raise StepFailed(f"{X11_UNIX} is not of mode 1777, so mutter will not start Xwayland")
    os.makedirs(X11_UNIX, exist_ok=True)
    os.chmod(X11_UNIX, 0o1777)
