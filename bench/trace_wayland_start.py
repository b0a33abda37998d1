#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the milliseconds go between exec and the first frame on a Wayland compositor: the game
and the bare Qt window (and any other build of the game) started in turn under headless sway or
mutter (the e2e support's sessions), each a few times, with uprobes on the library functions the
start passes through (perf, CLOCK_MONOTONIC) and libwayland's own protocol trace (WAYLAND_DEBUG,
wall clock), both read against the kernel's exec event of the same process.

  bench/trace_wayland_start.py GAME BARE [--other NAME=BINARY ...] [--launches N]
                               [--compositor sway|mutter] [--bare-env VARIABLE=VALUE ...]

--bare-env adds a column: the bare window once more, with these variables set (say
QT_WAYLAND_DISABLE_WINDOWDECORATION=1, Qt's start without its GPU stack where the compositor
draws the frame: the floor the game's own start is measured against).

For each step it prints the median, over the launches, of when the step began and how long it
took on the thread that ran it (ms from exec); a step that runs more than once (a Wayland
roundtrip, a plugin folder's scan) shows its first start, its count and its total. Runs as root
(perf probe adds uprobes and the script removes them again at the end, also on failure). The
uprobes and the protocol trace cost a little each, so the absolute figures sit above those of
bench/measure_wayland.py; the comparison of one run is what counts.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

GROUP = "quendastart"
LIB = "/lib/x86_64-linux-gnu/"
# (library, symbol, step name): each is probed on entry and return. A library that is not
# installed or a symbol it lacks is left out with a note.
PROBES = [
    (LIB + "libQt6Widgets.so.6", "_ZN12QApplicationC1ERiPPci", "QApplication constructor"),
    (LIB + "libQt6Gui.so.6", "_ZN22QGuiApplicationPrivate25createPlatformIntegrationEv",
     "platform plugin: load and connect"),
    (LIB + "libQt6Core.so.6", "_ZN14QFactoryLoader6updateEv", "plugin folder scan"),
    (LIB + "libQt6WaylandClient.so.6",
     "_ZN15QtWaylandClient15QWaylandDis"
     "playC1EPNS_19QWaylandIntegrationE",
     "Wayland display: connect"),
    (LIB + "libQt6WaylandClient.so.6", "_ZN15QtWaylandClient19QWaylandIntegration10initializeEv",
     "Wayland integration: initialise (roundtrips)"),
    (LIB + "libwayland-client.so.0", "wl_display_connect", "wl_display_connect"),
    (LIB + "libwayland-client.so.0", "wl_display_roundtrip", "wl_display_roundtrip"),
    (LIB + "libQt6WaylandClient.so.6",
     "_ZNK15QtWaylandClient19QWaylandIntegr"
     "ation19createPlatformThemeERK7QString",
     "platform theme"),
    (LIB + "libQt6Gui.so.6", "_ZN28QPlatformInputContextFactory6createEv", "input method: create"),
    (LIB + "libxkbcommon.so.0", "xkb_compose_table_new_from_locale", "input method: compose table"),
    (LIB + "libQt6Gui.so.6", "_ZN20QSpiAccessibleBridgeC1Ev", "accessibility bridge"),
    (LIB + "libdbus-1.so.3", "dbus_bus_register", "D-Bus: Hello"),
    (LIB + "libQt6Widgets.so.6", "_ZN13QStyleFactory6createERK7QString", "style"),
    (LIB + "libfontconfig.so.1", "FcInit", "fontconfig: FcInit"),
    (LIB + "libQt6Gui.so.6", "_ZN19QFontconfigDatabase20populateFontDatabaseEv",
     "font database: populate"),
    (LIB + "libQt6Gui.so.6", "_ZNK17QGenericUnixTheme21createPlatformMenuBarEv",
     "platform menu bar (global menu check)"),
    (LIB + "libQt6Gui.so.6", "_ZNK11QGnomeTheme21createPlatformMenuBarEv",
     "platform menu bar (global menu check)"),
    (LIB + "libQt6DBus.so.6", "_ZN15QDBusConnection10sessionBusEv", "D-Bus: session bus"),
    (LIB + "libQt6DBus.so.6", "_ZNK24QDBusConnectionInterface19isServiceRegisteredERK7QString",
     "D-Bus: is a service registered"),
    (LIB + "libQt6Widgets.so.6", "_ZN11QMainWindowC1EP7QWidget6QFlagsIN2Qt10WindowTypeEE",
     "QMainWindow constructor"),
    (LIB + "libQt6Widgets.so.6", "_ZN8QMenuBarC1EP7QWidget", "QMenuBar constructor"),
    (LIB + "libQt6Gui.so.6", "_ZN20QFontDatabasePrivate8findFontERK8QFontDefib", "font: find"),
    (LIB + "libQt6Gui.so.6", "_ZN13QFreetypeFace7getFaceERKN11QFontEngine6FaceIdERK10QByteArray",
     "font: FreeType face"),
    (LIB + "libQt6Gui.so.6", "_ZNK11QTextEngine5shapeEi", "text: shape"),
    (LIB + "libQt6Gui.so.6", "_ZNK12QImageReader6formatEv", "image: format (plugins)"),
    (LIB + "libQt6Gui.so.6", "_ZN12QImageReader4readEP6QImage", "image: read"),
    (LIB + "libQt6Widgets.so.6", "_ZNK7QWidget14ensurePolishedEv", "widget: polish"),
    (LIB + "libQt6Widgets.so.6", "_ZN7QLayout8activateEv", "layout: activate"),
    (LIB + "libQt6Widgets.so.6", "_ZN7QWidget10setVisibleEb", "QWidget::setVisible"),
    (LIB + "libQt6WaylandClient.so.6", "_ZN15QtWaylandClient14QWaylandWindow10setVisibleEb",
     "Wayland window: setVisible"),
    (LIB + "libQt6WaylandClient.so.6", "_ZN15QtWaylandClient14QWaylandWindow10initWindowEv",
     "Wayland window: initWindow"),
    (LIB + "libQt6WaylandClient.so.6",
     "_ZN15QtWaylandClient19QWaylandInteg"
     "ration26initializeShellIntegrationEv",
     "shell integration plugin"),
    (LIB + "libc.so.6", "dlopen", "dlopen"),
    (LIB + "libQt6WaylandClient.so.6",
     "_ZNK15QtWaylandClient19QWaylandIntegr"
     "ation20createPlatformWindowEP7QWindow",
     "platform window"),
    (LIB + "libQt6WaylandClient.so.6",
     "_ZN15QtWaylandClient19QWaylandCursorThe"
     "me6createEPNS_11QWaylandShmEiRK7QString",
     "cursor theme"),
    (LIB + "libQt6WaylandClient.so.6",
     "_ZN15QtWaylandClient23QWaylandShmBacking"
     "Store5flushEP7QWindowRK7QRegionRK6QPoint",
     "backing store flush"),
]
# The game's own steps, probed in its binary when it has the symbols.
GAME_PROBES = [
    ("main", "main"),
    ("_ZN5forms2qt4life5StartC1EPKc", "game: Start (room to start)"),
    ("_ZN5forms2qt4life5Start11OpenDisplayERiPPc", "game: OpenDisplay"),
    ("_ZN5forms2qt4life24AskCompositorAboutFramesEv", "game: compositor frame question"),
    ("_ZN2ui7FrmMainC1ERN5forms7RuntimeE", "game: window build (constructor)"),
    ("_ZN2ui7FrmMain4LoadEv", "game: window build (Load)"),
    ("_ZN5forms2qt4life5Start7StartedEv", "game: Started"),
]
# Protocol steps from the WAYLAND_DEBUG trace: (name, pattern of the line).
PROTOCOL = [
    ("protocol: first request (get_registry)", re.compile(r"-> wl_display@1\.get_registry")),
    ("protocol: get_toplevel", re.compile(r"-> xdg_surface@\d+\.get_toplevel")),
    ("protocol: first configure received", re.compile(r"\] xdg_surface@\d+\.configure\(")),
    ("protocol: first buffer attached", re.compile(r"-> wl_surface@\d+\.attach\(wl_buffer")),
]
STAMP = re.compile(r"^\[\s*(\d+)\.(\d+)\]")
TIMEOUT_S = 20


def Symbols(path):
    """{symbol: address} of a file's symbol tables, dynamic and static."""
    found = {}
    for extra in (["-D"], []):
        listing = subprocess.run(["nm", "--defined-only", *extra, path], capture_output=True,
                                 text=True).stdout
        for line in listing.splitlines():
            parts = line.split()
            if len(parts) == 3:
                found.setdefault(parts[2].split("@")[0], int(parts[0], 16))
    return found


class Probes:
    """The uprobes of this script, added on entry and removed on exit."""

    def __init__(self, binaries):
        self.names = {}  # event name: (step, "entry" or "return")
        self.binaries = binaries

    def Add(self, path, symbol, step):
        real = os.path.realpath(path)
        address = Symbols(real).get(symbol)
        if address is None:
            print(f"note: {symbol} not in {real}: '{step}' left out", file=sys.stderr)
            return
        event = f"p{len(self.names) // 2}"
        for suffix, kind, at in (("", "entry", ""), ("r", "return", "%return")):
            result = subprocess.run(["perf", "probe", "-q", "-x", real, "-a",
                                     f"{GROUP}:{event}{suffix}=0x{address:x}{at}"],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                print(f"note: cannot probe {step}: {result.stderr.strip()[-200:]}",
                      file=sys.stderr)
                return
            # perf names a return probe's event with "__return" after the name given.
            self.names[event + suffix + ("__return" if at else "")] = (step, kind)

    def __enter__(self):
        self.Remove()
        for path, symbol, step in PROBES:
            if os.path.exists(path):
                self.Add(path, symbol, step)
        for binary in self.binaries:
            for symbol, step in GAME_PROBES:
                if symbol in Symbols(binary):
                    self.Add(binary, symbol, step)
        return self

    def __exit__(self, *_):
        self.Remove()

    @staticmethod
    def Remove():
        subprocess.run(["perf", "probe", "-q", "-d", f"{GROUP}:*"], capture_output=True)


class Recorder:
    """perf record over the whole machine for the probes and the exec events."""

    def __init__(self, folder):
        self.data = os.path.join(folder, "perf.data")
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen(
            ["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-a", "-o", self.data,
             "-e", f"{GROUP}:*", "-e", "sched:sched_process_exec"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.5)  # perf has its events enabled by then
        return self

    def Stop(self):
        self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=60)
        script = subprocess.run(["perf", "script", "-i", self.data, "-F", "pid,tid,time,event"],
                                capture_output=True, text=True).stdout
        events = []  # (pid, tid, seconds, event name)
        for line in script.splitlines():
            found = re.match(r"\s*(\d+)/(\d+)\s+([\d.]+):\s+(\S+):", line)
            if found:
                events.append((int(found[1]), int(found[2]), float(found[3]),
                               found[4].split(":")[-1]))
        return events

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()  # the probes cannot be removed while perf still holds them


def Launch(session, binary, env, number):
    """One start, until its first buffer is committed and a little after: (pid, the monotonic and
    wall clocks at launch in µs, the protocol log)."""
    from support.waiting import WaitUntil
    env = dict(env, WAYLAND_DEBUG="client")
    wall_us, mono_us = time.time_ns() // 1000, time.monotonic_ns() // 1000
    game = session.StartGame(binary, [], env, log_name=f"start-{number}.log")
    try:
        WaitUntil(f"{binary} to attach a buffer (see {game.log})",
                  lambda: PROTOCOL[-1][1].search(game.Output()), TIMEOUT_S, 0.005,
                  game.CheckAlive)
        time.sleep(0.3)
        return game.pid, wall_us, mono_us, game.Output()
    finally:
        game.Stop()


def ProtocolSteps(log, wall_us, mono_us):
    """{step: monotonic µs} of the first line of each protocol step."""
    steps = {}
    for line in log.splitlines():
        stamp = STAMP.match(line)
        if not stamp:
            continue
        for name, pattern in PROTOCOL:
            if name not in steps and pattern.search(line):
                stamp_us = int(stamp[1]) * 1000 + int(stamp[2])
                steps[name] = mono_us + (stamp_us - wall_us) % (1 << 32)
    return steps


def Steps(events, names, pid, protocol):
    """{step: (start ms, ms taken, count)} of one launch, from its exec; a step's duration is
    summed over its calls (entry to return on the same thread, outermost calls only)."""
    mine = [e for e in events if e[0] == pid]
    execs = [t for _, _, t, name in mine if name == "sched_process_exec"]
    if not execs:
        return None
    exec_s = execs[0]
    steps = {}
    open_calls = {}  # (step, tid): [depth, entry seconds]
    for _, tid, seconds, name in mine:
        if name not in names:
            continue
        step, kind = names[name]
        key = (step, tid)
        if kind == "entry":
            if step not in steps:  # a step that never returns (main) still shows its start
                steps[step] = ((seconds - exec_s) * 1000, 0.0, 0)
            depth = open_calls.setdefault(key, [0, seconds])
            if depth[0] == 0:
                depth[1] = seconds
            depth[0] += 1
            continue
        if key not in open_calls or open_calls[key][0] == 0:
            continue
        open_calls[key][0] -= 1
        if open_calls[key][0] == 0:
            start_ms = (open_calls[key][1] - exec_s) * 1000
            taken = (seconds - open_calls[key][1]) * 1000
            first, total, count = steps[step]
            steps[step] = (min(first, start_ms), total + taken, count + 1)
    for step, mono_us in protocol.items():
        steps[step] = (mono_us / 1000 - exec_s * 1000, 0.0, 1)
    return steps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("bare")
    parser.add_argument("--other", action="append", default=[], metavar="NAME=BINARY")
    parser.add_argument("--launches", type=int, default=5)
    parser.add_argument("--compositor", default="sway", choices=("sway", "mutter"))
    parser.add_argument("--bare-env", action="append", default=[], metavar="VARIABLE=VALUE")
    args = parser.parse_args()
    if os.geteuid() != 0:
        raise SystemExit("perf probe needs root")
    programs = [("game", os.path.abspath(args.game), {})]
    programs += [(n, os.path.abspath(p), {}) for n, p in (o.split("=", 1) for o in args.other)]
    programs.append(("bare", os.path.abspath(args.bare), {}))
    if args.bare_env:
        programs.append(("bare (env)", os.path.abspath(args.bare),
                         dict(v.split("=", 1) for v in args.bare_env)))

    from support import children
    from support.sessions import SESSIONS
    from support.steps import StepFailed
    session = SESSIONS[args.compositor]()
    folder = tempfile.mkdtemp(prefix="quenda-trace-")
    launches = {label: [] for label, _, _ in programs}
    try:
        session.Start()
        # The binaries as the compositor's user runs them (sway's may be copies), probed there.
        runnable = {label: (session.Runnable(path) if session.user.popen else path)
                    for label, path, _ in programs}
        with Probes(sorted(set(runnable.values()))) as probes, Recorder(folder) as recorder:
            number = 0
            for label, _, env in programs:
                Launch(session, runnable[label], env, number)  # warm-up
                number += 1
            for _ in range(args.launches):
                for label, _, env in programs:  # interleaved: load on the machine is shared
                    launches[label].append(Launch(session, runnable[label], env, number))
                    number += 1
            events = recorder.Stop()
            names = probes.names
    except StepFailed as failure:
        raise SystemExit(f"trace: {failure}") from None
    finally:
        children.StopAll()
        session.Close()
        shutil.rmtree(folder, ignore_errors=True)

    table = {}
    for label, runs in launches.items():
        per_run = [Steps(events, names, pid, ProtocolSteps(log, wall, mono))
                   for pid, wall, mono, log in runs]
        per_run = [r for r in per_run if r]
        table[label] = {}
        for step in {s for r in per_run for s in r}:
            values = [r[step] for r in per_run if step in r]
            table[label][step] = (statistics.median(v[0] for v in values),
                                  statistics.median(v[1] for v in values),
                                  statistics.median(v[2] for v in values), len(values))
    order = sorted({s for t in table.values() for s in t},
                   key=lambda s: min(t[s][0] for t in table.values() if s in t))
    labels = [label for label, _, _ in programs]
    print(f"\nunder headless {args.compositor}, {args.launches} launches each (medians; "
          "ms from exec: start / taken [times])")
    print(f"{'step':46}" + "".join(f"{label:>24}" for label in labels))
    for step in order:
        cells = []
        for label in labels:
            if step not in table[label]:
                cells.append(f"{'-':>24}")
                continue
            start, taken, count, _ = table[label][step]
            text = (f"{start:7.1f} / {taken:5.1f}" if count else f"{start:7.1f}        ") + (
                f" [{count:g}]" if count > 1 else "     ")
            cells.append(f"{text:>24}")
        print(f"{step[:46]:46}" + "".join(cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
