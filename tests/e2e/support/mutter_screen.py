# SPDX-License-Identifier: GPL-3.0-or-later
"""mutter's screen without the shell: org.gnome.Mutter.ScreenCast, as a remote-desktop client
sees it, read through PipeWire.

PipeWire and its session manager (WirePlumber) run in the session's runtime directory and on its
private bus, where mutter finds them. A ScreenCast session tied to a RemoteDesktop session records
the virtual monitor (RecordMonitor); once the remote-desktop session has started, the stream's
PipeWireStreamAdded signal names the PipeWire node, and gst-launch-1.0's pipewiresrc reads frames
from it: one frame as a PNG (Frame), or every frame as raw RGB for as long as the session lasts
(Stream), fast enough to watch a row flash of 50 ms bars.

MutterScreenSession is the Wayland mutter session (wayland.MutterSession) with shots: a window's
shot is the whole screen, since mutter lists no window without the shell; the player finds the
playfield in it as in any shot. Its clicks go through the cast's own remote-desktop session, the
one that has a stream to place the pointer on.
"""
import os
import subprocess
import threading
import time

from . import children
from .picture import Picture
from .steps import StepFailed
from .waiting import WaitUntil
from .wayland import MutterSession

SCREEN_TOOLS = ("pipewire", "wireplumber", "gst-launch-1.0")
SCREEN_MODULES = ("dbus", "gi")  # python3-dbus and python3-gi: the stream's signal needs a loop
START_S = 20
FRAME_TIMEOUT_S = 20
FRESH_FRAME_S = 0.2  # no frame this long after a shot was asked for: the screen has not changed
REMOTE = "org.gnome.Mutter.RemoteDesktop"
CAST = "org.gnome.Mutter.ScreenCast"
LEFT_BUTTON = 0x110  # BTN_LEFT, as the remote desktop's pointer buttons are named


def StartPipeWire(session):
    """PipeWire and WirePlumber for the session, as its children; returns them."""
    pipewire = session.Spawn(["pipewire"], session.Log("pipewire.log"))
    socket_path = os.path.join(session.runtime_dir, "pipewire-0")

    def Running():
        if pipewire.poll() is not None:
            raise StepFailed(f"pipewire exited with status {pipewire.returncode} "
                             f"(see {session.tmp}/pipewire.log)")
    WaitUntil("pipewire's socket", lambda: os.path.exists(socket_path), START_S, 0.05, Running)
    wireplumber = session.Spawn(["wireplumber"], session.Log("wireplumber.log"))
    return [pipewire, wireplumber]


class ScreenCast:
    """A recording of mutter's monitor, on a bus connection of its own with a GLib loop for the
    stream's signal; mutter stops it when that connection leaves."""

    def __init__(self, session, monitor=""):
        import dbus
        from dbus.mainloop.glib import DBusGMainLoop
        self.session = session
        self.connection = dbus.bus.BusConnection(session.bus_address, mainloop=DBusGMainLoop())
        desktop = dbus.Interface(self.connection.get_object(REMOTE, "/org/gnome/Mutter/"
                                                            "RemoteDesktop"), REMOTE)
        remote_path = desktop.CreateSession()
        remote_object = self.connection.get_object(REMOTE, remote_path)
        self.remote = dbus.Interface(remote_object, f"{REMOTE}.Session")
        session_id = remote_object.Get(f"{REMOTE}.Session", "SessionId",
                                       dbus_interface="org.freedesktop.DBus.Properties")
        cast = dbus.Interface(self.connection.get_object(CAST, "/org/gnome/Mutter/ScreenCast"),
                              CAST)
        cast_path = cast.CreateSession({"remote-desktop-session-id": session_id})
        cast_session = dbus.Interface(self.connection.get_object(CAST, cast_path),
                                      f"{CAST}.Session")
        # "" is the primary monitor; cursor mode 0 leaves the pointer out of the picture.
        stream_path = cast_session.RecordMonitor(monitor, {"cursor-mode": dbus.UInt32(0)})
        self.stream_path = stream_path
        nodes = []
        self.connection.add_signal_receiver(lambda node: nodes.append(int(node)),
                                            "PipeWireStreamAdded", f"{CAST}.Stream", CAST,
                                            stream_path)
        self.remote.Start()
        from gi.repository import GLib
        context = GLib.MainContext.default()
        self.node = WaitUntil("a PipeWire node named by mutter's screen cast",
                              lambda: context.iteration(False) and False or nodes, START_S,
                              0.01)[0]
        self.stream = None

    def Click(self, x, y):
        """The left button pressed and let go at (x, y) of the monitor, through the remote
        desktop session the cast belongs to: mutter moves its pointer only over a stream."""
        import dbus
        self.remote.NotifyPointerMotionAbsolute(self.stream_path, dbus.Double(x), dbus.Double(y))
        for pressed in (True, False):
            self.remote.NotifyPointerButton(dbus.Int32(LEFT_BUTTON), dbus.Boolean(pressed))

    def Frame(self, path):
        """One frame of the monitor as a PNG at path. A PipeWire node feeds one reader, so with
        the stream running the frame is the stream's."""
        if self.stream is not None:
            return self.stream.Fresh().Save(path)
        done = subprocess.run(
            ["gst-launch-1.0", "-q", "pipewiresrc", f"path={self.node}", "num-buffers=1", "!",
             "videoconvert", "!", "pngenc", "!", "filesink", f"location={path}"],
            env=self.session.ClientEnvironment(), stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, text=True, timeout=FRAME_TIMEOUT_S)
        if done.returncode != 0 or not os.path.exists(path):
            raise StepFailed(f"no frame from mutter's screen cast: {done.stdout.strip()}")
        return path

    def Picture(self, width, height):
        """The monitor now, from the running stream (started on first use)."""
        if self.stream is None:
            self.stream = Stream(self, width, height)
        return self.stream.Fresh()

    def ScreenShot(self, width, height):
        """The monitor now, or None when the stream gives no frame (a session's ScreenShot)."""
        try:
            return self.Picture(width, height)
        except StepFailed:
            return None

    def Close(self):
        if self.stream is not None:
            self.stream.Close()
            self.stream = None
        try:
            self.remote.Stop()
        except Exception:  # noqa: BLE001 mutter may be gone already
            pass
        self.connection.close()


class Stream:
    """Every frame of the screen cast as raw RGB from one gst-launch-1.0, the latest kept with the
    moment it arrived. PipeWire sends a frame only when the screen changed."""

    def __init__(self, cast, width, height):
        self.width, self.height = width, height
        self.size = width * height * 3  # 3 bytes a pixel: a row of any even width needs no padding
        self.process = children.Spawn(
            # The leaky queue keeps PipeWire's buffers flowing while this reader is busy: a
            # source that waits for its consumer stalls the cast for seconds.
            ["gst-launch-1.0", "-q", "pipewiresrc", f"path={cast.node}", "always-copy=true", "!",
             "queue", "leaky=downstream", "max-size-buffers=2", "!", "videoconvert", "!",
             f"video/x-raw,format=RGB,width={width},height={height}", "!",
             "fdsink", "fd=1", "sync=false"],
            env=cast.session.ClientEnvironment(), stdout=subprocess.PIPE,
            stderr=cast.session.Log("gst-stream.log"), stdin=subprocess.DEVNULL)
        self.lock = threading.Condition()
        self.latest, self.arrived = None, 0.0
        self.reader = threading.Thread(target=self._Read, daemon=True)
        self.reader.start()

    def _Read(self):
        pending = b""
        while True:
            chunk = self.process.stdout.read1(1 << 22)
            if not chunk:
                break
            pending += chunk
            while len(pending) >= self.size:
                frame, pending = pending[:self.size], pending[self.size:]
                with self.lock:
                    self.latest, self.arrived = frame, time.monotonic()
                    self.lock.notify_all()

    def Fresh(self):
        """A frame that arrived after this call began, or the latest when none comes soon (the
        screen has not changed since)."""
        asked = time.monotonic()
        deadline = asked + FRAME_TIMEOUT_S
        with self.lock:
            while self.arrived < asked:
                if self.latest is not None and time.monotonic() > asked + FRESH_FRAME_S:
                    break
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise StepFailed("mutter's screen cast sends no frames (see "
                                     "gst-stream.log)")
                self.lock.wait(0.01)
            frame, arrived = self.latest, self.arrived
        line = self.width * 3
        picture = Picture(self.width, self.height,
                          [frame[y * line:(y + 1) * line] for y in range(self.height)])
        picture.arrived = arrived
        return picture

    def Close(self):
        children.Stop(self.process)
        self.reader.join(5)


class MutterScreenSession(MutterSession):
    """mutter on Wayland with its screen: shots of the whole monitor."""
    TOOLS = MutterSession.TOOLS + SCREEN_TOOLS
    MODULES = MutterSession.MODULES + SCREEN_MODULES
    SCREEN = (1024, 768)  # mutter's --virtual-monitor
    name = "mutter-screen"
    blind = False
    frames_in_memory = True
    # The other states are the plain mutter session's, which reaches them without the cast.
    states = ("row flash",)
    unreachable = frozenset()

    def __init__(self, artifacts=None):
        super().__init__(artifacts)
        self.cast = None

    def Start(self):
        display = super().Start()
        self.server = StartPipeWire(self) + self.server
        self.cast = ScreenCast(self)
        return display

    def ScreenShot(self):
        return None if self.cast is None else self.cast.ScreenShot(*self.SCREEN)

    def Click(self, x, y):
        self.cast.Click(x, y)

    def Shot(self, window):
        self.games[-1].CheckAlive()
        return self.cast.Picture(*self.SCREEN)

    def ShotFile(self, window, path):
        """The screen as a binary PPM at path (Picture.Read reads it)."""
        picture = self.Shot(window)
        with open(path, "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (picture.width, picture.height))
            out.writelines(picture.rows)
        return path

    def CloseDisplay(self):
        if self.cast is not None:
            self.cast.Close()
            self.cast = None
        super().CloseDisplay()
