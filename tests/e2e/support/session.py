# SPDX-License-Identifier: GPL-3.0-or-later
"""A private session for the game: its own runtime directory and its own D-Bus session bus, and
the game started in them with every variable it reads set here, never inherited.

The private bus matters beyond tidiness: without a session bus libdbus tries to autolaunch one,
fails, and leaks what it allocated, which a sanitizer build reports at every orderly exit; and a
bus of our own keeps two suites at once off each other's accessibility bus.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time

from . import children
from .steps import StepFailed
from .waiting import WaitUntil

# Variables of the user's desktop that would change how the game starts or draws.
INHERITED_NOT_WANTED = (
    "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME",
    "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI",
    "QT_STYLE_OVERRIDE", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY",
    "QT_LOGGING_RULES", "QT_XCB_NO_MITSHM", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",
    "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DESKTOP_SESSION",
)
BUS_TIMEOUT_S = 20
# A line of libwayland's WAYLAND_DEBUG trace: "[1234567.890]  -> wl_surface#3.commit()".
WAYLAND_TRAFFIC = re.compile(r"^\[\s*\d+\.\d+\]")


class Game:
    """One run of the game binary."""

    def __init__(self, process, log_path):
        self.process = process
        self.pid = process.pid
        self.log = log_path
        self.stopped = False

    def CheckAlive(self):
        if self.process.poll() is not None:
            raise StepFailed(f"the game exited with status {self.process.returncode} "
                             f"(its output is in {self.log})")

    def Output(self):
        with open(self.log, errors="replace") as text:
            return text.read()

    def Messages(self, last=40):
        """The last lines the game and its libraries printed, without the Wayland traffic that
        WAYLAND_DEBUG interleaves: what a failed run's line in a CI log should show, since the
        kept output file is gone with the machine."""
        lines = [line for line in self.Output().splitlines() if not WAYLAND_TRAFFIC.match(line)]
        return lines[-last:]

    def Stop(self):
        if not self.stopped:  # once: a pid reaped long ago may belong to another process
            children.Stop(self.process)
            self.stopped = True


class PrivateSession:
    """The part of a session that has nothing to do with the display: a temporary folder, a
    runtime directory (0700, as a login's is) and a session bus. A display session (X11 or
    Wayland) adds its server and the calls on windows; see the package's docstring."""

    platform = None  # the QT_QPA_PLATFORM value of the display session
    TOOLS = MODULES = ()  # what it needs on this machine (tools.Missing)
    name = None  # what a table calls it: x11, sway, mutter
    window_poll_s = 0.05  # how often WaitForWindow asks the display session's Windows
    blind = False  # True where the session gives no shots of a window to play by
    # The close table's states it is for (None: every one) and the cases (way, state) it cannot
    # reach; a way None stands for every way.
    states = None
    unreachable = frozenset()
    frames_in_memory = False  # whether Shot() is cheaper than ShotFile() (a screen cast's)
    close_received_is_stamped = False  # whether its Protocol() stamps a received close request

    def __init__(self, artifacts=None):
        self.tmp = tempfile.mkdtemp(prefix="quenda-e2e-")
        self.artifacts = artifacts or self.tmp
        self.runtime_dir = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.bus = None
        self.bus_address = None
        self.games = []
        self.run_as = {}  # Popen arguments (user=, group=) for the bus and the game
        self._logs = []

    # --- the bus -----------------------------------------------------------------------------

    def StartBus(self):
        """A private dbus-daemon for this session; its address is in self.bus_address."""
        if self.bus is not None:
            return self.bus_address
        self.bus = children.Spawn(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
             f"--address=unix:path={self.runtime_dir}/bus", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=self.Log("dbus.log"), stdin=subprocess.DEVNULL,
            text=True, env=self.Environment(), **self.run_as)
        deadline = time.monotonic() + BUS_TIMEOUT_S
        line = ""
        while not line and time.monotonic() < deadline and self.bus.poll() is None:
            line = self.bus.stdout.readline().strip()
        if not line:
            raise StepFailed(f"the private D-Bus session did not start (see {self.tmp}/dbus.log)")
        self.bus_address = line
        return line

    # --- the game ----------------------------------------------------------------------------

    def DisplayVariables(self):
        """What the display session adds to the game's environment (DISPLAY, WAYLAND_DISPLAY...)."""
        return {}

    def Environment(self, extra=None):
        """The environment of a child of this session: the test's own (PATH, HOME, LANG, the
        sanitizers' options) without the desktop's variables, plus this session's."""
        env = {k: v for k, v in os.environ.items() if k not in INHERITED_NOT_WANTED}
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if self.platform:
            env["QT_QPA_PLATFORM"] = self.platform
        env.update(self.DisplayVariables())
        env.update(extra or {})
        return {k: v for k, v in env.items() if v is not None}

    def StartGame(self, path, args=(), env=None, log_name=None):
        """Starts the game in this session. env adds variables (a value None removes one). Its
        output (stdout and stderr) goes to a log file in the session's folder."""
        self.StartBus()
        log_name = log_name or f"game-{len(self.games) + 1}.txt"
        log_path = os.path.join(self.tmp, log_name)
        with open(log_path, "w") as log:
            process = children.Spawn([path, *args], env=self.Environment(env), stdout=log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                     **self.run_as)
        self.games.append(Game(process, log_path))
        return self.games[-1]

    def Log(self, name):
        self._logs.append(open(os.path.join(self.tmp, name), "w"))
        return self._logs[-1]

    def WaitForWindow(self, title, timeout, game=None, visible_only=False):
        """The first window with that title (the display session's Windows); fails when the game
        exits or time runs out."""
        return WaitUntil(f"a window titled {title}", lambda: self.Windows(title, visible_only),
                         timeout, self.window_poll_s, game and game.CheckAlive)[0]

    def Close(self):
        """Ends the games, the display server and the bus, and removes the folder."""
        for game in self.games:
            game.Stop()
        self.CloseDisplay()
        children.Stop(self.bus)
        for log in self._logs:
            log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def CloseDisplay(self):
        pass

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.Close()
