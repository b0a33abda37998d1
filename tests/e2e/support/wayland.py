# SPDX-License-Identifier: GPL-3.0-or-later
"""The Wayland display sessions: a real compositor, headless, with the game-facing calls of a
display session (see the package's docstring): sway, a wlroots compositor, and GNOME's mutter.

Each runs in the session's private runtime directory with the session's private bus, tied to the
test, and the game gets WAYLAND_DISPLAY, XDG_RUNTIME_DIR, QT_QPA_PLATFORM=wayland and the bus
from here, never a DISPLAY.

sway refuses to start as root ("Unable to drop root"), so as root the
compositor, its bus and the game run as nobody, the account every Debian system has for work
that owns nothing, in a runtime directory and home the session gives to it and removes at the
end; the tools that talk to sway (swaymsg, wtype, grim) run as the test, since root may use any
socket. Where nobody cannot be had the session raises tools.Unavailable.

mutter runs as whoever runs the test. Its keys come through its remote-desktop D-Bus interface
from one connection kept for the whole session, since a remote-desktop session ends when its
creator leaves the bus. mutter lists no windows and takes no shots without the shell, so the
game's own Wayland traffic (WAYLAND_DEBUG=client, in its log) tells which toplevels it has, what
they are titled, whether it has the keyboard, which keys it got and when it drew: a player that
needs the screen (wayland_player.BlindPlayer) waits on those instead.
"""
import json
import os
import pwd
import re
import shutil
import subprocess
import time

from . import children, tools
from .picture import Picture
from .session import PrivateSession
from .steps import StepFailed
from .waiting import WaitUntil

RUN_AS = "nobody"
SERVER_START_S = 30
COMMAND_TIMEOUT_S = 30
SWAY_TOOLS = ("sway", "swaymsg", "wtype", "grim", "dbus-daemon")
MUTTER_TOOLS = ("mutter", "dbus-daemon")
MUTTER_MODULES = ("dbus",)  # python3-dbus, for the remote-desktop session


class _User:
    """Who the compositor and the game run as: this process's user, or for root the account
    every Debian system has for the purpose, nobody. popen holds the Popen arguments that switch
    to it; nothing is made on the machine and nothing is left behind."""

    def __init__(self, unprivileged):
        self.uid, self.gid = os.getuid(), os.getgid()
        self.popen = {}
        if unprivileged and self.uid == 0:
            try:
                entry = pwd.getpwnam(RUN_AS)
            except KeyError:
                raise tools.Unavailable(f"running as root with no user {RUN_AS} to run sway "
                                        "as") from None
            self.uid, self.gid = entry.pw_uid, entry.pw_gid
            self.popen = dict(user=self.uid, group=self.gid, extra_groups=[])
            # A root without the capability to change its user (some containers).
            try:
                tools.Run("true", **self.popen)
            except (OSError, StepFailed) as failure:
                raise tools.Unavailable(f"cannot run a program as {RUN_AS}: {failure}") from None

    def Give(self, path, mode):
        if self.popen:
            os.chown(path, self.uid, self.gid)
        os.chmod(path, mode)

    def CanRun(self, path):
        return tools.Succeeds("test", "-r", path, "-a", "-x", path, **self.popen)


class WaylandSession(PrivateSession):
    """What both compositors share: the user they run as, the bus and the game started as that
    user, and the environment the game gets."""
    platform = "wayland"
    window_poll_s = 0.02
    unprivileged = False
    TOOLS = ()
    MODULES = ()

    def __init__(self, artifacts=None):
        super().__init__(artifacts)
        self.user = _User(self.unprivileged)
        if self.user.popen:
            # The user passes through the session's folder to what is its own, nothing more.
            os.chmod(self.tmp, 0o711)
        self.user.Give(self.runtime_dir, 0o700)
        self.home = os.path.join(self.runtime_dir, "home")
        os.mkdir(self.home)
        self.user.Give(self.home, 0o700)
        # The bus (which then lets only that user in) and the game run as the compositor's user.
        self.run_as = dict(self.user.popen)
        self.display = None  # the WAYLAND_DISPLAY name once the compositor runs
        self.server = None
        self._runnable = {}
        self._lsan_options = {}

    @classmethod
    def Missing(cls):
        """What this compositor needs and this machine lacks, or None."""
        return tools.Missing(cls.TOOLS, cls.MODULES)

    def Spawn(self, args, log, env=None):
        """A child that runs as the compositor's user, tied to the test."""
        return children.Spawn(args, env=self.Environment(env), stdout=log,
                              stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              **self.user.popen)

    def Environment(self, extra=None):
        env = super().Environment(extra)
        env["HOME"] = self.home  # the test's own HOME may be closed to the compositor's user
        if self.user.popen and "LSAN_OPTIONS" in env:
            options = env["LSAN_OPTIONS"]
            if options not in self._lsan_options:
                self._lsan_options[options] = self._ReadableSuppressions(options)
            env["LSAN_OPTIONS"] = self._lsan_options[options]
        return env

    def _ReadableSuppressions(self, options):
        """The sanitizer build's options with its suppressions file where the compositor's user
        can read it: the clone's own copy may sit in a folder closed to others (root's home), and
        a sanitizer that cannot read it ends the game at once."""
        def Readable(match):
            path = match.group(1)
            if tools.Succeeds("test", "-r", path, **self.user.popen):
                return match.group(0)
            folder = os.path.join(self.tmp, "game")
            os.makedirs(folder, exist_ok=True)
            os.chmod(folder, 0o755)
            copy = os.path.join(folder, os.path.basename(path))
            if not os.path.exists(copy):
                shutil.copyfile(path, copy)
                os.chmod(copy, 0o644)
            return "suppressions=" + copy
        return re.sub(r"(?:^|(?<=:))suppressions=([^:]+)", Readable, options)

    def DisplayVariables(self):
        return {"WAYLAND_DISPLAY": self.display} if self.display else {}

    def Runnable(self, path):
        """The game binary when the compositor's user can run it; else a copy it can run (a
        clone under root's home, or any folder closed to others)."""
        if path not in self._runnable:
            runnable = path
            if not self.user.CanRun(path):
                folder = os.path.join(self.tmp, "game")
                os.makedirs(folder, exist_ok=True)
                os.chmod(folder, 0o755)
                runnable = os.path.join(folder, os.path.basename(path))
                shutil.copy2(path, runnable)
                os.chmod(runnable, 0o755)
                if not self.user.CanRun(runnable):
                    raise StepFailed(f"the user {RUN_AS} cannot run {runnable}")
            self._runnable[path] = runnable
        return self._runnable[path]

    def StartGame(self, path, args=(), env=None, log_name=None):
        if self.user.popen:
            path = self.Runnable(path)
        return super().StartGame(path, args, env, log_name)

    def ClientEnvironment(self):
        """For the tools that talk to the compositor (as the test's own user)."""
        return self.Environment()

    def _Run(self, *args, timeout=COMMAND_TIMEOUT_S, check=True):
        return tools.Run(*args, env=self.ClientEnvironment(), timeout=timeout, check=check)

    def ScreenShot(self):
        return None

    def _CheckRunning(self, child, name):
        if child.poll() is not None:
            raise StepFailed(f"{name} exited with status {child.returncode} "
                             f"(see {self.tmp}/{name}.log)")

    def CloseDisplay(self):
        for child in reversed(self.server or []):
            children.Stop(child)
        self.server = None
        self.display = None


# --- sway -------------------------------------------------------------------------------------

SWAY_CONFIG = """\
# One output and nothing else: no bar, no background program, no X server. Windows float at
# their own size without borders, so a window's rectangle is its client area.
output HEADLESS-1 resolution 1024x768 position 0 0 scale {scale}
xwayland disable
default_border none
default_floating_border none
for_window [title=".*"] floating enable
focus_follows_mouse no
"""


class SwaySession(WaylandSession):
    name = "sway"
    unprivileged = True
    TOOLS = SWAY_TOOLS

    def __init__(self, artifacts=None, scale=1):
        super().__init__(artifacts)
        self.scale = scale
        self.ipc = None
        self.holder = None

    def Start(self):
        self.StartBus()
        config = os.path.join(self.tmp, "sway.config")
        with open(config, "w") as out:
            out.write(SWAY_CONFIG.format(scale=self.scale))
        os.chmod(config, 0o644)
        sway = self.Spawn(["sway", "--config", config], self.Log("sway.log"),
                          {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                           "WLR_LIBINPUT_NO_DEVICES": "1"})
        self.server = [sway]

        def Answers():
            names = os.listdir(self.runtime_dir)
            sockets = [n for n in names if n.startswith("sway-ipc.")]
            displays = [n for n in names if re.fullmatch(r"wayland-\d+", n)]
            if sockets and displays:
                self.ipc = os.path.join(self.runtime_dir, sockets[0])
                self.display = displays[0]
                return self._Answers()
            return False
        WaitUntil("sway to answer", Answers, SERVER_START_S, 0.05,
                  lambda: self._CheckRunning(sway, "sway"))
        # Without input devices the seat has a keyboard only while a virtual one exists. Each
        # wtype brings its own and takes it away on leaving: the game then gets its keyboard
        # after the first key has gone by and loses that key. One wtype that only waits keeps a
        # keyboard on the seat for the whole session. wtype sleeps in microseconds of 32 bits,
        # so the wait is many sleeps of half an hour each: a day in all.
        holder = children.Spawn(["wtype"] + ["-s", str(1800 * 1000)] * 48,
                                env=self.ClientEnvironment(), stdout=subprocess.DEVNULL,
                                stderr=self.Log("wtype.log"), stdin=subprocess.DEVNULL)
        self.server.append(holder)
        self.holder = holder
        WaitUntil("a keyboard on sway's seat",
                  lambda: any(device.get("type") == "keyboard"
                              for device in json.loads(self.Msg("-t", "get_inputs"))),
                  SERVER_START_S, alive=lambda: self._CheckRunning(holder, "wtype"))
        return self.display

    def _Answers(self):
        return tools.Succeeds("swaymsg", "--socket", self.ipc, "-t", "get_version",
                              env=self.ClientEnvironment())

    def Msg(self, *args):
        return self._Run("swaymsg", "--socket", self.ipc, *args)

    def Command(self, command):
        answer = json.loads(self.Msg(command))
        if not all(part.get("success") for part in answer):
            raise StepFailed(f"sway refused '{command}': {answer}")

    def _Nodes(self):
        """Every window: (con id, title, pid, (x, y, width, height)), in the layout's order."""
        found = []

        def Walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                r = node["rect"]
                found.append((str(node["id"]), node.get("name") or "", node["pid"],
                              (r["x"], r["y"], r["width"], r["height"])))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                Walk(child)
        Walk(json.loads(self.Msg("-t", "get_tree")))
        return found

    def Windows(self, title, visible_only=False):
        # A hidden window is no toplevel on Wayland: every window listed is shown.
        return [con for con, name, _, _ in self._Nodes() if re.search(title, name)]

    def Rect(self, window):
        for con, _, _, rect in self._Nodes():
            if con == window:
                return rect
        raise StepFailed(f"sway has no window {window}")

    def Focus(self, window):
        """Focuses the window, and waits until it shows more than one colour: a window sway
        lists may not have been drawn on its output yet."""
        self.Command(f"[con_id={window}] focus")

        def Drawn():
            shot = self.Shot(window)
            return any(row != shot.rows[0] for row in shot.rows) or len(set(shot.rows[0])) > 3
        WaitUntil(f"window {window} to show more than one colour", Drawn, SERVER_START_S)

    def Keys(self, *keys, delay_ms=15):
        """Key presses by their X keysym names, with xdotool's "ctrl+n" chords, typed by wtype
        into the focused window."""
        if self.holder.poll() is not None:
            raise StepFailed(f"the waiting wtype exited with status {self.holder.returncode}: "
                             "the first key of every wtype may now be lost")
        args = ["wtype"]
        for key in keys:
            *mods, name = key.split("+")
            for mod in mods:
                args += ["-M", mod]
            args += ["-k", name]
            for mod in reversed(mods):
                args += ["-m", mod]
            args += ["-s", str(delay_ms)]
        self._Run(*args, timeout=60 + len(keys) * delay_ms / 1000)

    def CloseRequest(self, window):
        """What a title bar's close button sends: xdg_toplevel.close, to that window."""
        self.Command(f"[con_id={window}] kill")

    def ShotFile(self, window, path, scale=None):
        """The window as a binary PPM at path, at the output's scale unless one is given."""
        x, y, w, h = self.Rect(window)
        extra = ["-s", str(scale)] if scale is not None else []
        self._Run("grim", "-t", "ppm", *extra, "-g", f"{x},{y} {w}x{h}", path, timeout=20)
        return path

    def Shot(self, window):
        return Picture.Read(self.ShotFile(window, os.path.join(self.tmp, "window.ppm")))

    def ScreenShot(self):
        if self.display is None:
            return None
        path = os.path.join(self.tmp, "screen.ppm")
        try:
            self._Run("grim", "-t", "ppm", path, timeout=20)
        except (StepFailed, subprocess.SubprocessError):
            return None
        return Picture.Read(path)


# --- mutter -----------------------------------------------------------------------------------

KEYSYMS = {"ctrl": 0xffe3, "alt": 0xffe9, "shift": 0xffe1, "Left": 0xff51, "Up": 0xff52,
           "Right": 0xff53, "Down": 0xff54, "Return": 0xff0d, "Escape": 0xff1b, "F4": 0xffc1,
           "F7": 0xffc4, "super": 0xffeb, "space": 0x20}
MUTTER_DISPLAY = "wayland-quenda"


class TracedSession(WaylandSession):
    """A compositor that lists no windows to a client: the game's own Wayland traffic
    (WAYLAND_DEBUG=client, in its log) says which toplevels it has, their titles, its keyboard,
    its keys, its close requests and its frames. The close table times a close request from the
    moment the game window received it, which that traffic stamps."""
    close_received_is_stamped = True

    def __init__(self, artifacts=None):
        super().__init__(artifacts)
        self._protocols = {}

    def StartGame(self, path, args=(), env=None, log_name=None):
        return super().StartGame(path, args, dict(env or {}, WAYLAND_DEBUG="client"), log_name)

    def Protocol(self, game=None):
        """The Wayland traffic of a game (the latest one started by default), read so far."""
        game = game or self.games[-1]
        if game.log not in self._protocols:
            self._protocols[game.log] = ProtocolLog(game.log)
        return self._protocols[game.log].Update()

    def Windows(self, title, visible_only=False):
        if not self.games or self.games[-1].process.poll() is not None:
            return []
        return [toplevel for toplevel, name in self.Protocol().toplevels.items()
                if re.search(title, name)]

    def Title(self, window):
        return self.Protocol().toplevels.get(window)


class MutterSession(TracedSession):
    name = "mutter"
    TOOLS = MUTTER_TOOLS
    MODULES = MUTTER_MODULES
    blind = True  # no shots without the shell
    # mutter's Alt+F4 reaches no window but the focused one, never the game window behind the
    # Info dialog, which ignores a close request of its own; a row flash needs the board.
    unreachable = frozenset({("close request", "Info dialog"), (None, "row flash")})

    def __init__(self, artifacts=None):
        super().__init__(artifacts)
        self.connection = None
        self.remote = None

    def Start(self):
        import dbus
        self.StartBus()
        mutter = self.Spawn(["mutter", "--wayland", "--headless", "--no-x11",
                             "--virtual-monitor", "1024x768", "--wayland-display",
                             MUTTER_DISPLAY], self.Log("mutter.log"))
        self.server = [mutter]
        self.connection = dbus.bus.BusConnection(self.bus_address)
        WaitUntil("mutter to answer",
                  lambda: self.connection.name_has_owner("org.gnome.Mutter.RemoteDesktop")
                  and os.path.exists(os.path.join(self.runtime_dir, MUTTER_DISPLAY)),
                  SERVER_START_S, 0.05, lambda: self._CheckRunning(mutter, "mutter"))
        self.display = MUTTER_DISPLAY
        name = "org.gnome.Mutter.RemoteDesktop"
        desktop = dbus.Interface(
            self.connection.get_object(name, "/org/gnome/Mutter/RemoteDesktop"), name)
        self.remote = dbus.Interface(self.connection.get_object(name, desktop.CreateSession()),
                                     f"{name}.Session")
        self.remote.Start()
        return self.display

    def Focus(self, window):
        """mutter hands the keyboard to a new window with the first input event after it has
        shown: a lone Shift brings the focus to the game without a key the game acts on."""
        protocol = self.Protocol()
        WaitUntil(f"the game to get the keyboard (window {window})",
                  lambda: self.Protocol().focused or self.Keys("shift", delay_ms=0),
                  SERVER_START_S, 0.05)
        return protocol

    def _Key(self, keysym, pressed):
        import dbus
        self.remote.NotifyKeyboardKeysym(dbus.UInt32(keysym), dbus.Boolean(pressed))

    def Keys(self, *keys, delay_ms=15):
        for key in keys:
            *mods, name = key.split("+")
            syms = [KEYSYMS[m] for m in mods] + [KEYSYMS.get(name) or ord(name)]
            for sym in syms:
                self._Key(sym, True)
            for sym in reversed(syms):
                self._Key(sym, False)
            time.sleep(delay_ms / 1000)  # the pace of a typist, as xdotool's --delay

    def CloseRequest(self, window):
        """Alt+F4, mutter's close request (xdg_toplevel.close), to the focused window. With a
        box open that is the box, which closes (No); so then the first Alt+F4 goes to the box,
        and once the game window has the keyboard again, the next goes to it. Right after a box
        has gone mutter may still drop an Alt+F4 for the window: one the game did not receive
        within a second is sent again. self.closes counts them all, and self.close_sent is when
        the one the game window received went."""
        self.closes = 0
        while self.closes < 6:
            protocol = self.Protocol()
            focus = protocol.focus
            before = protocol.closes.get(focus, 0)
            self.close_sent = time.monotonic()
            self.Keys("alt+F4", delay_ms=0)
            self.closes += 1
            deadline = time.monotonic() + 1
            while self.games[-1].process.poll() is None:
                protocol = self.Protocol()
                if protocol.closes.get(focus, 0) > before or time.monotonic() > deadline:
                    break
                time.sleep(0.002)
            if self.games[-1].process.poll() is not None:
                return
            if focus == window and self.Protocol().closes.get(focus, 0) > before:
                return  # the game window has its close request: the rest is the game's
            if focus != window and self.Protocol().closes.get(focus, 0) > before:
                WaitUntil(lambda: f"the game window to get the keyboard back after Alt+F4 (it is "
                                  f"with {self.Protocol().focus})",
                          lambda: self.games[-1].process.poll() is not None
                          or self.Protocol().focus == window, SERVER_START_S, 0.005)
                if self.games[-1].process.poll() is not None:
                    return
        raise StepFailed(f"{self.closes} Alt+F4 and the game window never got a close request")

    def CloseDisplay(self):
        if self.remote is not None:
            try:
                self.remote.Stop()
            except Exception:  # noqa: BLE001 mutter may be gone already
                pass
            self.remote = None
        if self.connection is not None:
            self.connection.close()
            self.connection = None
        super().CloseDisplay()


class ProtocolLog:
    """A game's toplevels and more, read from its WAYLAND_DEBUG=client output: a toplevel is
    made by xdg_surface.get_toplevel, titled by set_title and gone with destroy (Qt destroys it
    when it hides the window); the keyboard is the game's between enter and leave, and enters
    counts each toplevel's enters, so that one as brief as a poll's pause is seen; closes counts
    the close requests each toplevel got and closed_at when it got the latest (on the
    time.monotonic() clock), keys the key presses, frames the surface commits and drawn_at when
    the latest went; popups_made and popups_gone count the popups (a menu's) made by
    xdg_surface.get_popup and taken down by xdg_popup.destroy. While a popup has the keyboard,
    focused is True and focus None."""
    SURFACE = re.compile(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)")
    NEW = re.compile(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)")
    TITLE = re.compile(r'xdg_toplevel@(\d+)\.set_title\("(.*)"\)')
    GONE = re.compile(r"-> xdg_toplevel@(\d+)\.destroy\(\)")
    ENTER = re.compile(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+)")
    LEAVE = re.compile(r"wl_keyboard@\d+\.leave\(")
    CLOSE = re.compile(r"^\[\s*(\d+)\.(\d+)\] xdg_toplevel@(\d+)\.close\(\)")
    KEY = re.compile(r"wl_keyboard@\d+\.key\(\d+, \d+, \d+, 1\)")
    SYNC = re.compile(r"-> wl_display@1\.sync\(new id wl_callback@(\d+)\)")
    DONE = re.compile(r"wl_callback@(\d+)\.done\(")
    COMMIT = re.compile(r"^\[\s*(\d+)\.(\d+)\]  -> wl_surface@\d+\.commit\(\)")
    POPUP_MADE = re.compile(r"xdg_surface@(\d+)\.get_popup\(new id xdg_popup@\d+")
    POPUP_GONE = re.compile(r"-> xdg_popup@\d+\.destroy\(\)")

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.rest = ""
        self.toplevels = {}  # "xdg_toplevel@N": title, in the order made
        self.focused = False
        self.focus = None  # the toplevel with the keyboard
        self.enters = {}  # toplevel: the keyboard's enters so far
        # Qt 6.4 makes a window active only once the compositor has answered the sync it sends
        # on the keyboard's enter; a shortcut typed before that finds no active window and is
        # dropped, so a player types nothing before it.
        self.active = False
        self._enter_sync = None  # the callback of that sync, once sent
        self.closes = {}  # toplevel: close requests it received
        self.closed_at = {}  # toplevel: when it received the latest
        self.keys = 0
        self.frames = 0
        self.drawn_at = None  # when the latest frame was committed
        self.popups_made = self.popups_gone = 0
        self._surfaces = {}  # xdg_surface: wl_surface
        self._toplevel_surfaces = {}  # wl_surface: toplevel

    def Update(self):
        with open(self.path, "rb") as log:
            log.seek(self.offset)
            text = log.read()
            self.offset += len(text)
        lines = (self.rest + text.decode(errors="replace")).split("\n")
        self.rest = lines.pop()
        for line in lines:
            if (match := self.SURFACE.search(line)):
                self._surfaces[match[1]] = match[2]
            elif (match := self.NEW.search(line)):
                self.toplevels[f"xdg_toplevel@{match[2]}"] = ""
                self._toplevel_surfaces[self._surfaces.get(match[1])] = f"xdg_toplevel@{match[2]}"
            elif (match := self.TITLE.search(line)):
                self.toplevels[f"xdg_toplevel@{match[1]}"] = match[2]
            elif (match := self.GONE.search(line)):
                self.toplevels.pop(f"xdg_toplevel@{match[1]}", None)
            elif (match := self.ENTER.search(line)):
                self.focused = True
                self.focus = self._toplevel_surfaces.get(match[1])
                self.enters[self.focus] = self.enters.get(self.focus, 0) + 1
                self.active, self._enter_sync = False, None
            elif self.focused and self._enter_sync is None and (match := self.SYNC.search(line)):
                self._enter_sync = match[1]
            elif (match := self.DONE.search(line)) and match[1] == self._enter_sync:
                self.active = self.focused
            elif (match := self.CLOSE.search(line)):
                toplevel = f"xdg_toplevel@{match[3]}"
                self.closes[toplevel] = self.closes.get(toplevel, 0) + 1
                self.closed_at[toplevel] = Monotonic(int(match[1]) * 1000 + int(match[2]))
            elif self.LEAVE.search(line):
                self.focused = False
                self.focus = None
                self.active, self._enter_sync = False, None
            elif self.KEY.search(line):
                self.keys += 1
            elif (match := self.COMMIT.search(line)):
                self.frames += 1
                self.drawn_at = Monotonic(int(match[1]) * 1000 + int(match[2]))
            elif (match := self.POPUP_MADE.search(line)):
                self.popups_made += 1
                # Its wl_surface may carry the number of a toplevel's that has gone.
                self._toplevel_surfaces.pop(self._surfaces.get(match[1]), None)
            elif self.POPUP_GONE.search(line):
                self.popups_gone += 1
        return self


def Monotonic(stamp_us):
    """A WAYLAND_DEBUG line's stamp on the time.monotonic() clock. libwayland stamps a line with
    the wall clock's microseconds in 32 bits (they wrap every 71 minutes), so a stamp read within
    that time of its line tells its moment."""
    age_us = (time.time_ns() // 1000 - stamp_us) % (1 << 32)
    return time.monotonic() - age_us / 1e6
