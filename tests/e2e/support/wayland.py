# SPDX-License-Identifier: GPL-3.0-or-later
"""Real Wayland compositors for the end-to-end tests, headless: sway (a wlroots compositor) and
GNOME's mutter. Each one runs in a private runtime folder with its own session bus, tied to the
test process so that a killed test leaves nothing behind, and gives the game the environment it
reads, with nothing inherited: WAYLAND_DISPLAY, XDG_RUNTIME_DIR, QT_QPA_PLATFORM=wayland,
DBUS_SESSION_BUS_ADDRESS, HOME, and no DISPLAY.

What a test asks of a compositor is the same for both: start a game, send it keys, ask its window
to close, list the windows by title, and (sway only) take a shot of a window.

sway refuses to run as root, so as root the compositor and the game run as an unprivileged user
made for the purpose (quenda-e2e, made once and kept). mutter runs as whoever runs the test; its
keys come through its remote-desktop D-Bus interface from one long-lived connection, since a
remote-desktop session ends when its creator leaves the bus. mutter has no interface of its own
that lists windows, so the game's own Wayland traffic (WAYLAND_DEBUG=client, on its stderr) tells
which toplevels it has and what they are titled.
"""
import ctypes
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
from xwd_to_png import write_png  # noqa: E402

SKIPPED = 77
TEST_USER = "quenda-e2e"
START_TIMEOUT_S = 30
SWAY_TOOLS = ("sway", "swaymsg", "wtype", "grim", "dbus-daemon")
MUTTER_TOOLS = ("mutter", "dbus-daemon")


class CompositorFailed(Exception):
    pass


class CannotRunHere(Exception):
    """The compositor cannot run on this machine: the test is skipped (outside CI)."""


def _TieToParent():
    # Set after the switch to another user (Popen does that first), which would clear it.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    os.setpgid(0, 0)  # signals meant for the test's own terminal group stay with the test


def Stop(proc, timeout=5):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def MissingTools(tools, python_modules=()):
    """The first tool or Python module that is missing, or None."""
    for tool in tools:
        if shutil.which(tool) is None:
            return tool
    for module in python_modules:
        try:
            __import__(module)
        except ImportError:
            return f"the Python module {module} (for {sys.executable})"
    return None


class User:
    """Who the compositor and the game run as: this process's own user, or, for root, the
    unprivileged test user. Popen arguments that switch to it, and a check that it can read a
    file."""

    def __init__(self, unprivileged):
        self.switch = {}
        self.uid, self.gid = os.getuid(), os.getgid()
        if unprivileged and os.getuid() == 0:
            self.uid, self.gid = self._TestUser()
            self.switch = dict(user=self.uid, group=self.gid, extra_groups=[])

    @staticmethod
    def _TestUser():
        try:
            entry = pwd.getpwnam(TEST_USER)
        except KeyError:
            if shutil.which("useradd") is None:
                raise CannotRunHere("running as root, and no useradd to make an unprivileged user")
            made = subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir",
                                   "/nonexistent", "--shell", "/usr/sbin/nologin", TEST_USER],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if made.returncode not in (0, 9):  # 9: made meanwhile by another test
                raise CannotRunHere(f"cannot make the user {TEST_USER}: {made.stdout.strip()}")
            entry = pwd.getpwnam(TEST_USER)
        try:  # a process that may not change its user (a container without the capability)
            subprocess.run(["true"], user=entry.pw_uid, group=entry.pw_gid, extra_groups=[],
                           check=True)
        except (OSError, subprocess.SubprocessError) as failure:
            raise CannotRunHere(f"cannot run a program as {TEST_USER}: {failure}")
        return entry.pw_uid, entry.pw_gid

    def Owns(self, path, mode):
        os.chown(path, self.uid, self.gid)
        os.chmod(path, mode)

    def CanRun(self, path):
        return subprocess.run(["test", "-r", path, "-a", "-x", path], **self.switch).returncode == 0

    def Popen(self, args, env, log, **kwargs):
        return subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, preexec_fn=_TieToParent,
                                **self.switch, **kwargs)


class Compositor:
    """What both compositors share: a private folder, a private session bus, the game's
    environment and the game's process."""
    name = None
    unprivileged = False

    def __init__(self, tmp):
        self.tmp = tmp
        self.user = User(self.unprivileged)
        self.runtime = os.path.join(tmp, f"{self.name}-runtime")
        os.mkdir(self.runtime)
        self.user.Owns(self.runtime, 0o700)  # what a login gives: private, owned by the user
        self.home = os.path.join(self.runtime, "home")
        os.mkdir(self.home)
        self.user.Owns(self.home, 0o700)
        self.procs = []
        self.logs = []
        self.bus = None
        self.wayland_display = None

    def Log(self, name):
        self.logs.append(open(os.path.join(self.tmp, name), "w"))
        return self.logs[-1]

    def BaseEnv(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                "LANG": "C.UTF-8", "XDG_RUNTIME_DIR": self.runtime}

    def StartBus(self):
        proc = self.user.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                "--print-address=1"], self.BaseEnv(), subprocess.PIPE, text=True)
        self.procs.append(proc)
        self.bus = proc.stdout.readline().strip()
        if not self.bus:
            raise CompositorFailed("the private session bus did not start")

    def GameEnv(self):
        return dict(self.BaseEnv(), WAYLAND_DISPLAY=self.wayland_display,
                    QT_QPA_PLATFORM="wayland", DBUS_SESSION_BUS_ADDRESS=self.bus)

    def Runnable(self, game):
        """The game binary itself when the compositor's user can run it; otherwise a copy in a
        folder it can read (a clone under root's home, say)."""
        if self.user.CanRun(game):
            return game
        folder = os.path.join(self.tmp, "game")
        os.makedirs(folder, exist_ok=True)
        os.chmod(self.tmp, 0o711)
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, os.path.basename(game))
        if not os.path.exists(copy):
            shutil.copy2(game, copy)
            os.chmod(copy, 0o755)
        if not self.user.CanRun(copy):
            raise CompositorFailed(f"the user {TEST_USER} cannot run {copy}")
        return copy

    def StartGame(self, game, log, extra_env=None):
        env = dict(self.GameEnv(), **(extra_env or {}))
        return self.user.Popen([self.Runnable(game)], env, log)

    def ClientEnv(self):
        # The tools talk to the compositor as the test's own user: root may use any socket.
        return dict(self.BaseEnv(), WAYLAND_DISPLAY=self.wayland_display)

    def Stop(self):
        for proc in reversed(self.procs):
            Stop(proc)
        self.procs = []
        for log in self.logs:
            log.close()
        self.logs = []


# --- sway -------------------------------------------------------------------------------------

SWAY_CONFIG = """\
# Nothing but one output: no bar, no background program, no X server; windows float at their
# own size, without borders, so a window's rectangle is its client area.
output HEADLESS-1 resolution 1024x768 position 0 0 scale {scale}
xwayland disable
default_border none
default_floating_border none
for_window [title=".*"] floating enable
focus_follows_mouse no
"""


class Sway(Compositor):
    name = "sway"
    unprivileged = True

    def __init__(self, tmp, scale=1):
        super().__init__(tmp)
        self.scale = scale
        self.config = os.path.join(tmp, "sway.config")
        with open(self.config, "w") as config:
            config.write(SWAY_CONFIG.format(scale=scale))
        os.chmod(self.config, 0o644)
        os.chmod(tmp, 0o711)  # the user reaches the config and its runtime folder, nothing more
        self.ipc = None

    def Start(self):
        self.StartBus()
        env = dict(self.BaseEnv(), WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1", DBUS_SESSION_BUS_ADDRESS=self.bus)
        proc = self.user.Popen(["sway", "--config", self.config], env, self.Log("sway.log"))
        self.procs.append(proc)
        deadline = time.monotonic() + START_TIMEOUT_S
        while True:
            if proc.poll() is not None:
                raise CompositorFailed(f"sway exited with status {proc.returncode} "
                                       f"(its log is {self.logs[-1].name})")
            names = os.listdir(self.runtime)
            sockets = [n for n in names if n.startswith("sway-ipc.")]
            displays = [n for n in names if re.fullmatch(r"wayland-\d+", n)]
            if sockets and displays:
                self.ipc = os.path.join(self.runtime, sockets[0])
                self.wayland_display = displays[0]
                if self.Msg("-t", "get_version", check=False).returncode == 0:
                    break
            if time.monotonic() > deadline:
                raise CompositorFailed(f"sway did not answer within {START_TIMEOUT_S} s")
            time.sleep(0.05)
        # Without input devices the seat has a keyboard only while a virtual one exists. Each
        # wtype brings its own and takes it away again: a client then gets its keyboard after
        # the first key has gone by and loses that key. One wtype that only waits keeps a
        # keyboard on the seat for the whole session.
        holder = subprocess.Popen(["wtype", "-s", str(24 * 3600 * 1000)], env=self.ClientEnv(),
                                  stdout=subprocess.DEVNULL, stderr=self.Log("wtype.log"),
                                  preexec_fn=_TieToParent)
        self.procs.append(holder)
        while True:
            if holder.poll() is not None:
                raise CompositorFailed(f"the waiting wtype exited with status {holder.returncode}")
            if any(device.get("type") == "keyboard"
                   for device in json.loads(self.Msg("-t", "get_inputs").stdout)):
                return
            if time.monotonic() > deadline:
                raise CompositorFailed(f"no keyboard on the seat within {START_TIMEOUT_S} s")
            time.sleep(0.05)

    def Msg(self, *args, check=True):
        return subprocess.run(["swaymsg", "--socket", self.ipc, *args], env=self.ClientEnv(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=20, check=check)

    def Windows(self, pid=None):
        """Every toplevel window as (title, (x, y, width, height)), optionally of one process."""
        found = []

        def Walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                if pid is None or node["pid"] == pid:
                    r = node["rect"]
                    found.append((node.get("name") or "",
                                  (r["x"], r["y"], r["width"], r["height"])))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                Walk(child)
        Walk(json.loads(self.Msg("-t", "get_tree").stdout))
        return found

    def RequestClose(self, title_pattern):
        """What a title bar's close button sends: xdg_toplevel.close to the matching window."""
        answer = json.loads(self.Msg(f'[title="{title_pattern}"] kill').stdout)
        if not all(part.get("success") for part in answer):
            raise CompositorFailed(f"sway did not send the close request: {answer}")

    def Keys(self, keys, delay_ms):
        """xdotool-style key names (ctrl+n, Left, Return) typed into the focused window."""
        args = ["wtype"]
        for key in keys:
            *mods, name = key.split("+")
            for mod in mods:
                args += ["-M", mod]
            args += ["-k", name]
            for mod in reversed(mods):
                args += ["-m", mod]
            args += ["-s", str(delay_ms)]
        subprocess.run(args, env=self.ClientEnv(), check=True, timeout=60,
                       stdout=subprocess.DEVNULL)

    def Shot(self, rect, path, scale=None):
        """The rectangle (layout coordinates) as a binary PPM, at the output's scale unless one
        is given."""
        x, y, w, h = rect
        args = ["grim", "-t", "ppm", "-g", f"{x},{y} {w}x{h}"]
        if scale is not None:
            args += ["-s", str(scale)]
        subprocess.run(args + [path], env=self.ClientEnv(), check=True, timeout=20,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return path


# --- mutter -----------------------------------------------------------------------------------

KEYSYMS = {"ctrl": 0xffe3, "alt": 0xffe9, "shift": 0xffe1, "Left": 0xff51, "Up": 0xff52,
           "Right": 0xff53, "Down": 0xff54, "Return": 0xff0d, "Escape": 0xff1b,
           "F4": 0xffc1, "space": 0x20}


class Mutter(Compositor):
    name = "mutter"

    def __init__(self, tmp):
        super().__init__(tmp)
        self.session = None
        self.connection = None

    def Start(self):
        import dbus  # only here: the sway half needs no D-Bus bindings
        self.StartBus()
        self.wayland_display = "wayland-quenda"
        env = dict(self.BaseEnv(), DBUS_SESSION_BUS_ADDRESS=self.bus)
        proc = self.user.Popen(["mutter", "--wayland", "--headless", "--no-x11",
                                "--virtual-monitor", "1024x768",
                                "--wayland-display", self.wayland_display],
                               env, self.Log("mutter.log"))
        self.procs.append(proc)
        self.connection = dbus.bus.BusConnection(self.bus)
        deadline = time.monotonic() + START_TIMEOUT_S
        while not (self.connection.name_has_owner("org.gnome.Mutter.RemoteDesktop")
                   and os.path.exists(os.path.join(self.runtime, self.wayland_display))):
            if proc.poll() is not None:
                raise CompositorFailed(f"mutter exited with status {proc.returncode} "
                                       f"(its log is {self.logs[-1].name})")
            if time.monotonic() > deadline:
                raise CompositorFailed(f"mutter did not answer within {START_TIMEOUT_S} s")
            time.sleep(0.05)
        desktop = dbus.Interface(
            self.connection.get_object("org.gnome.Mutter.RemoteDesktop",
                                       "/org/gnome/Mutter/RemoteDesktop"),
            "org.gnome.Mutter.RemoteDesktop")
        path = desktop.CreateSession()
        self.session = dbus.Interface(
            self.connection.get_object("org.gnome.Mutter.RemoteDesktop", path),
            "org.gnome.Mutter.RemoteDesktop.Session")
        self.session.Start()

    def StartGame(self, game, log, extra_env=None):
        # Every request and event on the game's Wayland connection, on its stderr: the windows
        # it has and their titles, and whether it has the keyboard focus.
        return super().StartGame(game, log, dict(extra_env or {}, WAYLAND_DEBUG="client"))

    def _Key(self, keysym, pressed):
        import dbus
        self.session.NotifyKeyboardKeysym(dbus.UInt32(keysym), dbus.Boolean(pressed))

    def Keys(self, keys, delay_ms):
        for key in keys:
            *mods, name = key.split("+")
            syms = [KEYSYMS[m] for m in mods] + [KEYSYMS.get(name) or ord(name)]
            for sym in syms:
                self._Key(sym, True)
            for sym in reversed(syms):
                self._Key(sym, False)
            time.sleep(delay_ms / 1000)  # the pace of a typist, not a wait for the game

    def RequestClose(self, _title_pattern):
        """Alt+F4: mutter's close request (xdg_toplevel.close) to the focused window."""
        self.Keys(["alt+F4"], 0)

    def Stop(self):
        if self.session is not None:
            try:
                self.session.Stop()
            except Exception:  # noqa: BLE001 mutter may be gone already
                pass
            self.session = None
        if self.connection is not None:
            self.connection.close()
            self.connection = None
        super().Stop()


class ProtocolLog:
    """The toplevels of one game process, read from its WAYLAND_DEBUG=client output: created
    with xdg_surface.get_toplevel, titled with set_title, gone with destroy. Also whether the
    game's surface has the keyboard, and how many keys it has been sent."""
    NEW = re.compile(r"xdg_surface@\d+\.get_toplevel\(new id xdg_toplevel@(\d+)\)")
    TITLE = re.compile(r'xdg_toplevel@(\d+)\.set_title\("(.*)"\)')
    GONE = re.compile(r"xdg_toplevel@(\d+)\.destroy\(\)")
    ENTER = re.compile(r"wl_keyboard@\d+\.enter\(")
    LEAVE = re.compile(r"wl_keyboard@\d+\.leave\(")
    KEY = re.compile(r"wl_keyboard@\d+\.key\(\d+, \d+, \d+, 1\)")
    COMMIT = re.compile(r"-> wl_surface@\d+\.commit\(\)")

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.rest = ""
        self.toplevels = {}
        self.focused = False
        self.keys = 0
        self.commits = 0

    def Update(self):
        with open(self.path, errors="replace") as log:
            log.seek(self.offset)
            text = log.read()
            self.offset = log.tell()
        lines = (self.rest + text).split("\n")
        self.rest = lines.pop()
        for line in lines:
            if (match := self.NEW.search(line)):
                self.toplevels[match[1]] = ""
            elif (match := self.TITLE.search(line)):
                self.toplevels[match[1]] = match[2]
            elif (match := self.GONE.search(line)):
                self.toplevels.pop(match[1], None)
            elif self.ENTER.search(line):
                self.focused = True
            elif self.LEAVE.search(line):
                self.focused = False
            elif self.KEY.search(line):
                self.keys += 1
            elif self.COMMIT.search(line):
                self.commits += 1
        return self

    def Titles(self):
        return list(self.Update().toplevels.values())


def ReadPpm(path):
    """A binary PPM (P6, maxval 255) as (width, height, rows of RGB bytes)."""
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise CompositorFailed(f"{path} is not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    rows = [data[at + y * width * 3: at + (y + 1) * width * 3] for y in range(height)]
    return width, height, rows


def SavePng(ppm, png):
    write_png(png, *ReadPpm(ppm))
