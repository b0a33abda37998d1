# SPDX-License-Identifier: GPL-3.0-or-later
"""KDE Plasma's compositor, KWin, headless (--virtual), as a display session (see the package's
docstring) for the game on native Wayland.

KWin runs in the session's private runtime directory with the session's private bus and HOME (it
writes its settings there), without Xwayland, a lock screen or global shortcuts. Debian's binary
carries a file capability (cap_sys_resource) that a container may refuse at exec ("Operation not
permitted"); a plain copy in the session's folder runs everywhere, so that copy is what runs.

What a test does to it, each through KWin's own interfaces, allowed by its variables for that
(KWIN_WAYLAND_NO_PERMISSION_CHECKS, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS):
  keys, clicks the org_kde_kwin_fake_input Wayland protocol, spoken by FakeInput below (no Python
               binding of Wayland is packaged, and a few requests need none)
  close        a script through org.kde.kwin.Scripting that calls closeWindow() on the window
               with the caption, as the title bar's close button does
  shots        org.kde.KWin.ScreenShot2: the whole workspace, or the active window's client area
  windows      the game's own Wayland traffic (wayland.ProtocolLog), as under mutter: its
               toplevels, their titles and which one has the keyboard
"""
import os
import shutil
import socket
import struct
import threading
import time

from .picture import Picture
from .steps import StepFailed
from .waiting import WaitUntil
from .wayland import SERVER_START_S, TracedSession

KWIN = "kwin_wayland"
KWIN_TOOLS = (KWIN, "dbus-daemon")
KWIN_MODULES = ("dbus",)  # python3-dbus, for the scripts and the shots
KWIN_DISPLAY = "wayland-quenda-kwin"
SCREEN = (1024, 768)
SCRIPT_TIMEOUT_S = 10

# Linux input event codes of the keys the tests type, by their X keysym names (a US layout, as
# KWin's default keymap is).
KEY_CODES = {
    "Escape": 1, "Return": 28, "ctrl": 29, "shift": 42, "alt": 56, "space": 57, "F4": 62,
    "Up": 103, "Left": 105, "Right": 106, "Down": 108, "Tab": 15,
}
for row_start, letters in ((16, "qwertyuiop"), (30, "asdfghjkl"), (44, "zxcvbnm")):
    for offset, letter in enumerate(letters):
        KEY_CODES[letter] = row_start + offset
for offset, digit in enumerate("1234567890"):
    KEY_CODES[digit] = 2 + offset


class FakeInput:
    """A Wayland client that speaks just enough of the wire protocol to type and click: the
    registry, org_kde_kwin_fake_input (authenticate, button, pointer_motion_absolute,
    keyboard_key) and wl_display.sync, which tells that KWin has handled every request before
    it."""
    DISPLAY_ID, REGISTRY_ID = 1, 2
    # org_kde_kwin_fake_input's request numbers (version 4).
    BUTTON, POINTER_MOTION_ABSOLUTE, KEYBOARD_KEY = 2, 9, 10
    LEFT_BUTTON = 0x110  # BTN_LEFT

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(SERVER_START_S)
        self.socket.connect(path)
        self.next_id = self.REGISTRY_ID + 1  # libwayland takes new ids in order only
        self.buffer = b""
        self._Send(self.DISPLAY_ID, 1, struct.pack("<I", self.REGISTRY_ID))  # get_registry
        globals_ = self._Sync()
        name = next((n for n, interface in globals_ if interface == "org_kde_kwin_fake_input"),
                    None)
        if name is None:
            raise StepFailed("KWin offers no org_kde_kwin_fake_input (is "
                             "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 set for it?)")
        self.fake_input = self.next_id
        self.next_id += 1
        self._Send(self.REGISTRY_ID, 0, struct.pack("<I", name) + _String("org_kde_kwin_fake_input")
                   + struct.pack("<II", 4, self.fake_input))  # bind, version 4
        self._Send(self.fake_input, 0, _String("quenda e2e") + _String("end-to-end tests"))
        self._Sync()

    def _Send(self, object_id, opcode, payload):
        self.socket.sendall(struct.pack("<II", object_id, (8 + len(payload)) << 16 | opcode)
                            + payload)

    def _Sync(self):
        """Waits for KWin's answer to a wl_display.sync; returns the registry's globals seen."""
        callback = self.next_id
        self.next_id += 1
        self._Send(self.DISPLAY_ID, 0, struct.pack("<I", callback))
        seen = []
        while True:
            while len(self.buffer) < 8 or len(self.buffer) < struct.unpack_from(
                    "<I", self.buffer, 4)[0] >> 16:
                chunk = self.socket.recv(65536)
                if not chunk:
                    raise StepFailed("KWin closed the fake-input connection")
                self.buffer += chunk
            object_id, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xffff
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if object_id == self.DISPLAY_ID and opcode == 0:  # wl_display.error
                raise StepFailed(f"KWin refused a fake-input request: {_ReadString(body, 8)}")
            if object_id == self.REGISTRY_ID and opcode == 0:  # wl_registry.global
                seen.append((struct.unpack_from("<I", body)[0], _ReadString(body, 4)))
            if object_id == callback and opcode == 0:  # wl_callback.done
                return seen

    def Key(self, code, pressed):
        self._Send(self.fake_input, self.KEYBOARD_KEY, struct.pack("<II", code, int(pressed)))
        self._Sync()

    def Click(self, x, y):
        """The left button pressed and let go at (x, y) of the screen."""
        self._Send(self.fake_input, self.POINTER_MOTION_ABSOLUTE,
                   struct.pack("<ii", round(x * 256), round(y * 256)))  # wl_fixed
        self._Sync()
        for pressed in (1, 0):
            self._Send(self.fake_input, self.BUTTON, struct.pack("<II", self.LEFT_BUTTON, pressed))
            self._Sync()

    def Close(self):
        self.socket.close()


def _String(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def _ReadString(body, at):
    length = struct.unpack_from("<I", body, at)[0]
    return body[at + 4:at + 4 + length - 1].decode(errors="replace")


CLOSE_SCRIPT = """\
// Closes the window with this caption as its title bar's close button would.
for (const window of workspace.clientList()) {
  if (window.caption === %s) window.closeWindow();
}
"""
ACTIVATE_SCRIPT = """\
for (const window of workspace.clientList()) {
  if (window.caption === %s) workspace.activeClient = window;
}
"""


class KWinSession(TracedSession):
    name = "kwin"
    TOOLS = KWIN_TOOLS
    MODULES = KWIN_MODULES
    # Its shots are of the active window, which a box takes at any moment: the close table plays
    # by the game's traffic, and so cannot steer a row flash.
    blind = True
    unreachable = frozenset({(None, "row flash")})

    def __init__(self, artifacts=None):
        super().__init__(artifacts)
        self.connection = None
        self.fake_input_client = None
        self._scripts = 0

    def Start(self):
        import dbus
        self.StartBus()
        # The copy drops the file capability that a container may refuse at exec.
        binary = os.path.join(self.tmp, KWIN)
        shutil.copy(shutil.which(KWIN), binary)
        os.chmod(binary, 0o755)
        kwin = self.Spawn([binary, "--virtual", "--no-lockscreen", "--no-global-shortcuts",
                           "--width", str(SCREEN[0]), "--height", str(SCREEN[1]),
                           "--socket", KWIN_DISPLAY], self.Log("kwin.log"),
                          {"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1",
                           "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
                           # KWin is a Qt program itself: it must not look for a display.
                           "QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None})
        self.server = [kwin]
        self.connection = dbus.bus.BusConnection(self.bus_address)
        socket_path = os.path.join(self.runtime_dir, KWIN_DISPLAY)
        WaitUntil("kwin_wayland to answer",
                  lambda: self.connection.name_has_owner("org.kde.KWin.ScreenShot2")
                  and os.path.exists(socket_path), SERVER_START_S, 0.05,
                  lambda: self._CheckRunning(kwin, "kwin"))
        self.display = KWIN_DISPLAY
        self.fake_input_client = FakeInput(socket_path)
        return self.display

    def Focus(self, window):
        """KWin activates a new window by itself; one that has not the keyboard after a moment
        is activated by a script."""
        asked = [time.monotonic() + 1]

        def Focused():
            if self.Protocol().focus == window:
                return True
            if time.monotonic() > asked[0]:
                self.RunScript(ACTIVATE_SCRIPT % JsString(self.Title(window) or ""))
                asked[0] = time.monotonic() + 1
            return False
        WaitUntil(f"the keyboard in the window {window}", Focused, SERVER_START_S, 0.01)

    def WaitForFocusOff(self, window):
        WaitUntil(f"the window {window} to lose the keyboard",
                  lambda: self.Protocol().focus != window, SERVER_START_S, 0.01)

    def Keys(self, *keys, delay_ms=15):
        """Key presses by their X keysym names, with xdotool's "ctrl+n" chords, to the window
        with the keyboard."""
        for key in keys:
            codes = [KEY_CODES[part] for part in key.split("+")]
            for code in codes:
                self.fake_input_client.Key(code, True)
            for code in reversed(codes):
                self.fake_input_client.Key(code, False)
            time.sleep(delay_ms / 1000)  # the pace of a typist, as xdotool's --delay

    def Click(self, x, y):
        self.fake_input_client.Click(x, y)

    def RunScript(self, source):
        """Loads a KWin script through org.kde.kwin.Scripting and starts it. KWin runs it on a
        later turn of its loop, so a script is unloaded only at the next call, long after."""
        import dbus
        scripting = dbus.Interface(self.connection.get_object("org.kde.KWin", "/Scripting"),
                                   "org.kde.kwin.Scripting")
        if self._scripts:
            scripting.unloadScript(f"quenda-e2e-{self._scripts}", timeout=SCRIPT_TIMEOUT_S)
        self._scripts += 1
        name = f"quenda-e2e-{self._scripts}"
        path = os.path.join(self.tmp, f"{name}.js")
        with open(path, "w") as out:
            out.write(source)
        os.chmod(path, 0o644)
        number = scripting.loadScript(path, name, signature="ss", timeout=SCRIPT_TIMEOUT_S)
        if number < 0:
            raise StepFailed(f"KWin did not load the script {path}")
        scripting.start(timeout=SCRIPT_TIMEOUT_S)

    def CloseRequest(self, window):
        """What the title bar's close button sends (xdg_toplevel.close), to that window; returns
        once the game has it (its protocol trace says so) or has ended."""
        before = self.Protocol().closes.get(window, 0)
        self.close_sent = time.monotonic()
        self.RunScript(CLOSE_SCRIPT % JsString(self.Title(window) or ""))
        game = self.games[-1]
        WaitUntil(f"KWin's script to send a close request to {window}",
                  lambda: game.process.poll() is not None
                  or self.Protocol().closes.get(window, 0) > before, SCRIPT_TIMEOUT_S, 0.002)

    def _Capture(self, method, options):
        """A ScreenShot2 capture as a Picture: KWin writes the raw image into a pipe."""
        import dbus
        shots = dbus.Interface(self.connection.get_object("org.kde.KWin.ScreenShot2",
                                                          "/org/kde/KWin/ScreenShot2"),
                               "org.kde.KWin.ScreenShot2")
        read_end, write_end = os.pipe()
        chunks = []
        reader = threading.Thread(target=lambda: chunks.extend(
            iter(lambda: os.read(read_end, 1 << 20), b"")))
        reader.start()
        try:
            answer = getattr(shots, method)(dict(options, **{"include-cursor": False,
                                                             "native-resolution": True}),
                                            dbus.types.UnixFd(write_end), timeout=20)
        finally:
            os.close(write_end)
            reader.join()
            os.close(read_end)
        return _RawToPicture(b"".join(chunks), int(answer["width"]), int(answer["height"]),
                             int(answer["stride"]))

    def Shot(self, window):
        """The client area of the window, which must be the active one."""
        if self.Protocol().focus != window:
            raise StepFailed(f"a shot of {window}, which has not the keyboard")
        return self._Capture("CaptureActiveWindow", {"include-decoration": False})

    def FramedShot(self):
        """The active window in its frame, and the transparent shadow around it (black)."""
        return self._Capture("CaptureActiveWindow", {"include-decoration": True})

    def ScreenShot(self):
        if self.display is None:
            return None
        try:
            return self._Capture("CaptureWorkspace", {})
        except Exception:  # noqa: BLE001 KWin may be gone: a shot is a best effort then
            return None

    def CloseDisplay(self):
        if self.fake_input_client is not None:
            self.fake_input_client.Close()
            self.fake_input_client = None
        if self.connection is not None:
            self.connection.close()
            self.connection = None
        super().CloseDisplay()


def JsString(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def _RawToPicture(data, width, height, stride):
    """KWin's raw image (QImage's ARGB32, blue first in memory) as RGB rows."""
    rows = []
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
        rows.append(bytes(rgb))
    return Picture(width, height, rows)
