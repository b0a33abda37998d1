#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Wayland twin of bench/measure_window.sh: Qt Widgets programs (the game, the bare Qt window,
and any other build of the game, say the one before a change) side by side under headless sway
and mutter, on GNOME's path (headless mutter with its own Xwayland and GNOME's session
variables, where the game chooses its platform and opens on XWayland; the bare window is measured
there both on native Wayland and on XWayland), and on a private X server (x11), all in the same
run, one display after the other. On each, the programs are launched in turn, round after round,
so that a load that comes and goes weighs on all of them alike:

  start-up:   milliseconds from launch until the program's first painted frame is flushed to
              its surface (Qt's painting log, as bench/first_frame.py reads it on X11), median
              of LAUNCHES launches after one warm-up, with the middle half of the launches; and
              the game's over each other program's, taken per round, median and middle half;
  memory:     resident and proportional set size, MiB, 3 s after launch (/proc/PID/smaps_rollup),
              median of the same launches, and how many of them had a GPU stack mapped (EGL,
              Mesa, LLVM, DRI; the dispatch stubs Qt Gui links are not counted), and which
              platform plugin each opened on;
  idle cost:  CPU (% of one core) and wake-ups a second (voluntary context switches of all
              threads) over PHASE seconds with the window shown: the game in its demo, the bare
              window at rest, and the bare window repainting a demo-sized area every 16 ms
              (bare_qt_window --repaint-area), the floor for the demo.

  bench/measure_wayland.py GAME BARE [--other NAME=BINARY ...] [--launches N] [--phase S]
                           [--compositors sway,mutter,gnome,x11] [--bare-env VARIABLE=VALUE ...]

--bare-env measures the bare window once more on the Wayland compositors, with these variables
set: QT_WAYLAND_DISABLE_WINDOWDECORATION=1 is Qt's floor without its GPU stack under sway, which
draws the frame itself (under mutter the window then has no frame at all).

The machine may be shared: compare figures of one run only. The compositors come from the
end-to-end support package (tests/e2e/support), which starts them privately; it is used here,
read-only, in Compositor() alone.
"""
import argparse
import os
import re
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

FLUSH = "qt.widgets.painting: Flushing"
TIMEOUT_S = 20
MEMORY_AT_S = 3.0
SETTLE_S = 1.0
GPU_LIBRARY = re.compile(r"libEGL_|libGLX_|_dri\.so|libLLVM|libgbm|libglapi|libwayland-egl|"
                         r"EglClientHwIntegration")
PLATFORM_PLUGIN = re.compile(r"/platforms/libq([\w-]+)\.so")


class Compositor:
    """A headless compositor from the e2e support package, and programs started in it without
    any tracing (mutter's session traces its games' Wayland traffic for its tests; not here)."""

    def __init__(self, name):
        from support import wayland
        from support.gnome import GnomeSession
        from support.sessions import SESSIONS
        self.session = SESSIONS[name]()
        # GNOME's session starts programs as a desktop does, with nothing traced; the Wayland
        # sessions' own StartGame would add the protocol trace.
        from support.session import PrivateSession
        self._start_game = {"gnome": GnomeSession.StartGame,
                            "x11": PrivateSession.StartGame}.get(name,
                                                                 wayland.WaylandSession.StartGame)

    def __enter__(self):
        self.session.Start()
        return self

    def __exit__(self, *_):
        from support import children
        children.StopAll()
        self.session.Close()

    def Start(self, binary, args=(), env=None):
        return self._start_game(self.session, binary, list(args), env)


def Mapped(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return {line.split()[-1] for line in maps if "/" in line}


def Memory(pid):
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        text = rollup.read()
    rss = int(re.search(r"^Rss:\s+(\d+)", text, re.M)[1])
    pss = int(re.search(r"^Pss:\s+(\d+)", text, re.M)[1])
    return rss / 1024, pss / 1024


def Platform(paths):
    """The Qt platform plugin a process has mapped."""
    for path in paths:
        found = PLATFORM_PLUGIN.search(path)
        if found:
            return found[1]
    return "?"


def Launch(compositor, binary, env):
    """(ms to the first flushed frame, RSS MiB, PSS MiB, GPU stack mapped, platform plugin) of
    one launch."""
    start = time.monotonic()
    game = compositor.Start(binary, env=dict(env, QT_LOGGING_RULES="qt.widgets.painting=true"))
    try:
        frame_ms = None
        while frame_ms is None:
            if FLUSH in game.Output():
                frame_ms = (time.monotonic() - start) * 1000
            elif game.process.poll() is not None or time.monotonic() - start > TIMEOUT_S:
                raise SystemExit(f"{binary}: no painted frame within {TIMEOUT_S} s "
                                 f"(its output: {game.Output()[-500:]})")
            else:
                time.sleep(0.001)
        time.sleep(max(0.0, start + MEMORY_AT_S - time.monotonic()))
        rss, pss = Memory(game.pid)
        mapped = Mapped(game.pid)
        gpu = any(GPU_LIBRARY.search(path) for path in mapped)
        return frame_ms, rss, pss, gpu, Platform(mapped)
    finally:
        game.Stop()


def CpuTicks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def Switches(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def Idle(compositor, binary, args, phase_s, env=None):
    """(CPU % of one core, wake-ups a second) over phase_s with the window shown."""
    game = compositor.Start(binary, args, env)
    try:
        time.sleep(SETTLE_S + 1.0)
        ticks, switches, wall = CpuTicks(game.pid), Switches(game.pid), time.monotonic()
        time.sleep(phase_s)
        seconds = time.monotonic() - wall
        cpu = (CpuTicks(game.pid) - ticks) / os.sysconf("SC_CLK_TCK") / seconds * 100
        return cpu, (Switches(game.pid) - switches) / seconds
    finally:
        game.Stop()


def Spread(values):
    """The middle half of the values: (first quartile, third quartile)."""
    if len(values) < 2:
        return values[0], values[0]
    quartiles = statistics.quantiles(values, n=4)
    return quartiles[0], quartiles[2]


def Measure(compositor, programs, launches, phase_s):
    """Each program's figures, launched in turn round after round, so that a machine busier in one
    part of the run weighs on every program alike; a ratio to the game is taken per round."""
    for _, binary, env in programs:
        Launch(compositor, binary, env)  # warm-up: page cache, font cache
    runs = {label: [] for label, _, _ in programs}
    for round_number in range(launches):
        for label, binary, env in programs:
            runs[label].append(Launch(compositor, binary, env))
        print(f"  round {round_number + 1}/{launches}", file=sys.stderr, flush=True)
    results = {}
    game_frames = [r[0] for r in runs[programs[0][0]]]
    for label, binary, env in programs:
        own = runs[label]
        cpu, wake = Idle(compositor, binary, (), phase_s, env)
        ratios = [game / other[0] for game, other in zip(game_frames, own)]
        results[label] = {"frame": statistics.median(r[0] for r in own),
                          "frame_spread": Spread([r[0] for r in own]),
                          "ratio": statistics.median(ratios), "ratio_spread": Spread(ratios),
                          "rss": statistics.median(r[1] for r in own),
                          "pss": statistics.median(r[2] for r in own),
                          "gpu": f"{sum(r[3] for r in own)}/{launches}",
                          "platform": "/".join(sorted({r[4] for r in own})),
                          "cpu": cpu, "wake": wake}
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("bare")
    parser.add_argument("--other", action="append", default=[], metavar="NAME=BINARY")
    parser.add_argument("--launches", type=int, default=7)
    parser.add_argument("--phase", type=float, default=10.0)
    parser.add_argument("--compositors", default="sway,mutter,gnome")
    parser.add_argument("--bare-env", action="append", default=[], metavar="VARIABLE=VALUE")
    args = parser.parse_args()
    bare_env = dict(v.split("=", 1) for v in args.bare_env)
    games = [("game", os.path.abspath(args.game))]
    games += [(name, os.path.abspath(path))
              for name, path in (other.split("=", 1) for other in args.other)]
    bare = os.path.abspath(args.bare)
    rows = [("start-up to first painted frame, ms (median)", "frame", "{:.1f}"),
            (f"resident memory at {MEMORY_AT_S:.0f} s, MiB (median)", "rss", "{:.1f}"),
            (f"proportional set at {MEMORY_AT_S:.0f} s, MiB (median)", "pss", "{:.1f}"),
            ("launches with a GPU stack mapped", "gpu", "{}"),
            ("platform plugin", "platform", "{}"),
            (f"CPU, % of one core, shown ({args.phase:.0f} s)", "cpu", "{:.2f}"),
            ("wake-ups/s, shown", "wake", "{:.1f}")]
    for name in args.compositors.split(","):
        # (label, binary, environment): the games as a player starts them; on GNOME's path the
        # bare window both where Qt would put it by itself and where the game puts itself.
        programs = [(label, binary, {}) for label, binary in games]
        if name == "gnome":
            programs += [("bare, Wayland", bare, {"QT_QPA_PLATFORM": "wayland"}),
                         ("bare, XWayland", bare, {"QT_QPA_PLATFORM": "xcb"})]
        else:
            programs.append(("bare Qt window", bare, {}))
        floor_program = programs[-1]
        if bare_env and name != "gnome":
            programs.append(("bare, with env", bare, bare_env))
        print(f"measuring under {name}: " + ", ".join(label for label, _, _ in programs),
              file=sys.stderr, flush=True)
        with Compositor(name) as compositor:
            results = Measure(compositor, programs, args.launches, args.phase)
            floor = Idle(compositor, floor_program[1], ["--repaint-area"], args.phase,
                         floor_program[2])
        width = 46
        print(f"\nunder {name}, {args.launches} launches each, interleaved")
        print(f"{'':{width}}" + "".join(f"{label:>17}" for label, _, _ in programs))
        for text, key, form in rows:
            print(f"{text:{width}}" + "".join(f"{form.format(results[label][key]):>17}"
                                              for label, _, _ in programs))
        print(f"{'  first frame, middle half, ms':{width}}" +
              "".join(f"{'{:.1f}-{:.1f}'.format(*results[label]['frame_spread']):>17}"
                      for label, _, _ in programs))
        game = results["game"]
        for label, _, _ in programs[1:]:
            other = results[label]
            print(f"{'game / ' + label + ', resident memory':{width}}"
                  f"{game['rss'] / other['rss']:>17.2f}")
            low, high = other["ratio_spread"]
            print(f"{'game / ' + label + ', first frame per round':{width}}"
                  f"{other['ratio']:>17.2f}   middle half {low:.2f}-{high:.2f}")
        print(f"{'floor: ' + floor_program[0] + ' repainting 106x156 / 16 ms':{width}}"
              f"{floor[0]:>12.2f} % {floor[1]:>8.1f}/s")
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
