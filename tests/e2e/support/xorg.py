# SPDX-License-Identifier: GPL-3.0-or-later
"""The X11 display session: a private Xvfb, and the game-facing calls on it (windows, focus,
keys through xdotool, shots through xwd, a window manager's client messages through libX11).

A display number is free when nobody holds it: no lock and no socket, or a lock whose server is
gone (killed, so it could not clean up), which Xvfb takes over, lock and socket alike. Servers are
started from :100 on; one that loses the race for a number (its lock names another server) is
stopped and the next number is tried.
"""
import ctypes
import os
import subprocess
import time

from . import children, tools
from .picture import Picture
from .session import PrivateSession
from .steps import X11_TOOLS, StepFailed
from .waiting import WaitUntil

FIRST_DISPLAY, LAST_DISPLAY = 100, 199
NORMAL_STATE, ICONIC_STATE = 1, 3  # WM_STATE values (ICCCM 4.1.3.1)
PROP_MODE_REPLACE = 0
SERVER_START_S = 20
COMMAND_TIMEOUT_S = 30


def DisplayFree(number):
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            pid = int(lock.read().strip())
    except FileNotFoundError:
        return not os.path.exists(f"/tmp/.X11-unix/X{number}")
    except (OSError, ValueError):
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except PermissionError:
        return False
    return False


def _LockOwner(number):
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            return int(lock.read().strip())
    except (OSError, ValueError):
        return None


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def _X11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    x11.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    return x11


class _XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_XErrorEvent))
_x_errors = []


@_ERROR_HANDLER
def _RecordXError(_display, error):
    # Xlib's own handler would end this script; a window that is gone is a finding instead.
    _x_errors.append(error.contents.error_code)
    return 0


class X11Session(PrivateSession):
    platform = "xcb"
    name = "x11"
    TOOLS = X11_TOOLS
    MODULES = ()

    def __init__(self, artifacts=None, screen="800x600x24"):
        super().__init__(artifacts)
        self.screen = screen
        self.server = None
        self.display = None  # ":N"
        self.number = None

    # --- the server --------------------------------------------------------------------------

    def Start(self):
        """Starts the private bus and an Xvfb on the first free display; returns ":N"."""
        self.StartBus()
        for number in range(FIRST_DISPLAY, LAST_DISPLAY + 1):
            if not DisplayFree(number):
                continue
            server = children.Spawn(
                # -noreset: an X server resets itself whenever its last client leaves, and a
                # game that connects during that reset fails to start (5 starts in 80 did, with
                # xdotool coming and going beside them); a test's server must stay as it is.
                ["Xvfb", f":{number}", "-screen", "0", self.screen, "-nolisten", "tcp",
                 "-noreset"],
                stdout=self.Log(f"xvfb-{number}.log"), stderr=subprocess.STDOUT,
                stdin=subprocess.DEVNULL)
            env = self.Environment({"DISPLAY": f":{number}"})
            deadline = time.monotonic() + SERVER_START_S
            while server.poll() is None and time.monotonic() < deadline:
                answers = tools.Succeeds("xdotool", "getdisplaygeometry", env=env)
                # Another server that won the race for this number answers too: its lock names it.
                if answers and _LockOwner(number) == server.pid:
                    self.server, self.number, self.display = server, number, f":{number}"
                    return self.display
                time.sleep(0.05)
            children.Stop(server)  # taken meanwhile, or too slow: the next number
        raise StepFailed(f"no free X display between :{FIRST_DISPLAY} and :{LAST_DISPLAY}")

    def DisplayVariables(self):
        return {"DISPLAY": self.display} if self.display else {}

    def EndServer(self):
        """The display goes away under the game. Terminated, the server drops every connection
        just as a crash would, and still removes its lock."""
        self.server.terminate()
        self.server.wait()
        children.Stop(self.server)
        self.server = self.display = None

    def CloseDisplay(self):
        children.Stop(self.server)
        self.server = None

    # --- windows -----------------------------------------------------------------------------

    def _Run(self, *args, timeout=COMMAND_TIMEOUT_S, check=True):
        return tools.Run(*args, env=self.Environment(), timeout=timeout, check=check)

    def Windows(self, title, visible_only=False):
        """The ids of the windows whose title matches the pattern, as strings."""
        extra = ["--onlyvisible"] if visible_only else []
        return self._Run("xdotool", "search", *extra, "--name", title, check=False,
                         timeout=20).split()

    def Focus(self, window):
        """Focuses the window once X lets it: a window found by its title may not be mapped yet,
        and X refuses the focus to a window that is not viewable (BadMatch)."""
        def Focused():
            try:
                self._Run("xdotool", "windowfocus", "--sync", str(window), timeout=20)
                return True
            except StepFailed as failure:
                if "BadMatch" not in str(failure):
                    raise
                return False
        WaitUntil(f"X to let window {window} have the focus", Focused, COMMAND_TIMEOUT_S,
                  self.window_poll_s)

    def Keys(self, *keys, delay_ms=15):
        """Key presses by their X keysym names (xdotool's "ctrl+n", "Left", "Return")."""
        self._Run("xdotool", "key", "--delay", str(delay_ms), *keys)

    def Shot(self, window):
        """The window's pixels now, as a Picture."""
        dump = os.path.join(self.tmp, "window.xwd")
        self._Run("xwd", "-silent", "-id", str(window), "-out", dump, timeout=20)
        return Picture.Read(dump)

    def ShotFile(self, window, path):
        """A raw dump of the window to path, for callers that read it faster than a Picture."""
        self._Run("xwd", "-silent", "-id", str(window), "-out", path, timeout=20)
        return path

    def ScreenShot(self):
        """The whole screen, or None when the server is gone."""
        if self.display is None:
            return None
        dump = os.path.join(self.tmp, "screen.xwd")
        try:
            self._Run("xwd", "-silent", "-root", "-out", dump, timeout=20)
        except (StepFailed, subprocess.SubprocessError):
            return None
        return Picture.Read(dump)

    def WmClass(self, window):
        """The window's WM_CLASS as (instance, class), read with xprop."""
        out = self._Run("xprop", "-id", str(window), "WM_CLASS", timeout=20)
        # WM_CLASS(STRING) = "quenda-stapelo", "quenda-stapelo"
        values = [part.strip().strip('"') for part in out.split("=", 1)[-1].split(",")]
        if len(values) != 2:
            raise StepFailed(f"WM_CLASS of window {window} reads {out.strip()!r}")
        return tuple(values)

    # --- what a window manager sends ---------------------------------------------------------

    def SendProtocol(self, window, protocol, *data):
        """A WM_PROTOCOLS client message carrying the atom `protocol` (WM_DELETE_WINDOW,
        WM_TAKE_FOCUS, _NET_WM_PING), as a window manager sends it: a few calls of libX11, so no
        window manager is needed."""
        x11 = _X11()
        x11.XSetErrorHandler(_RecordXError)
        del _x_errors[:]
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise StepFailed(f"cannot open display {self.display}")
        try:
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = int(window)
            event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(display, protocol.encode(), 0)
            event.xclient.data[1] = 0  # CurrentTime
            for index, value in enumerate(data, 2):
                event.xclient.data[index] = value
            if not x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event)):
                raise StepFailed(f"XSendEvent refused the {protocol} message")
            x11.XSync(display, 0)
            if _x_errors:
                raise StepFailed(f"the {protocol} message to window {window} failed with X "
                                 f"error {_x_errors[0]} (3: the window is gone)")
        finally:
            x11.XCloseDisplay(display)

    def CloseRequest(self, window):
        """What a window manager's close box sends."""
        self.SendProtocol(window, "WM_DELETE_WINDOW")

    def DestroyWindow(self, window):
        self._Run("xdotool", "windowclose", str(window))  # XDestroyWindow

    def KillClient(self, window):
        self._Run("xdotool", "windowkill", str(window))  # XKillClient: the connection is dropped


class WindowManagerActs:
    """What a window manager does to a client's top-level window, through libX11."""

    def __init__(self, session, window):
        self.display_name = session.display.encode()
        self.window = int(window)

    def _Do(self, action):
        x11 = _X11()
        display = x11.XOpenDisplay(self.display_name)
        if not display:
            raise StepFailed(f"cannot open display {self.display_name.decode()}")
        try:
            action(x11, display)
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def Unmap(self):
        self._Do(lambda x11, d: x11.XUnmapWindow(d, self.window))

    def Map(self):
        self._Do(lambda x11, d: x11.XMapWindow(d, self.window))

    def SetState(self, state, unmap=False, map_=False):
        def Act(x11, d):
            wm_state = x11.XInternAtom(d, b"WM_STATE", 0)
            data = (ctypes.c_long * 2)(state, 0)  # the state and no icon window
            x11.XChangeProperty(d, self.window, wm_state, wm_state, 32, PROP_MODE_REPLACE,
                                ctypes.cast(data, ctypes.c_void_p), 2)
            net_state = x11.XInternAtom(d, b"_NET_WM_STATE", 0)
            if state == ICONIC_STATE:
                atom_type = x11.XInternAtom(d, b"ATOM", 0)
                hidden = (ctypes.c_long * 1)(x11.XInternAtom(d, b"_NET_WM_STATE_HIDDEN", 0))
                x11.XChangeProperty(d, self.window, net_state, atom_type, 32, PROP_MODE_REPLACE,
                                    ctypes.cast(hidden, ctypes.c_void_p), 1)
            else:
                x11.XDeleteProperty(d, self.window, net_state)
            if unmap:
                x11.XUnmapWindow(d, self.window)
            if map_:
                x11.XMapWindow(d, self.window)
        self._Do(Act)
