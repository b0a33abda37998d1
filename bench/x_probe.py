#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the X server sees of a window, for bench/measure_window.sh. DISPLAY names the server.

  x_probe.py latency WINDOW PRESSES   key to screen: sends Left and Right in turn through XTest
                                      and times each until the window's pixels next change
                                      (XDamage); prints the median in milliseconds
  x_probe.py latency-after-step WINDOW PRESSES
                                      the same, each press sent a millisecond after a fall step
                                      has changed the window, within the step's display frame
  x_probe.py demo-steps WINDOW        the game's demo steps per second: starts the demo over
                                      (About, then Return) and times its first drops on their
                                      way down, one row per step, from window dumps

Standard library only (ctypes on libX11, libXdamage and libXtst).
"""
import ctypes
import ctypes.util
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

X11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
XDAMAGE = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
XTST = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XConnectionNumber.argtypes = [ctypes.c_void_p]
X11.XPending.argtypes = [ctypes.c_void_p]
X11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X11.XFlush.argtypes = [ctypes.c_void_p]
X11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
X11.XStringToKeysym.restype = ctypes.c_ulong
X11.XStringToKeysym.argtypes = [ctypes.c_char_p]
X11.XKeysymToKeycode.restype = ctypes.c_ubyte
X11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
XDAMAGE.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
XDAMAGE.XDamageCreate.restype = ctypes.c_ulong
XDAMAGE.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
XDAMAGE.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong]
XTST.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

DAMAGE_REPORT_NON_EMPTY = 3  # one event each time the damage goes from empty to not empty


class Damage:
    """Reports when the window's pixels change; each report is taken, so the next change
    reports again."""

    def __init__(self, window):
        self.display = X11.XOpenDisplay(None)
        if not self.display:
            sys.exit("x_probe: cannot open the display")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not XDAMAGE.XDamageQueryExtension(self.display, ctypes.byref(event_base),
                                             ctypes.byref(error_base)):
            sys.exit("x_probe: the X server has no DAMAGE extension")
        self.notify = event_base.value  # XDamageNotify is the extension's first event
        self.damage = XDAMAGE.XDamageCreate(self.display, window, DAMAGE_REPORT_NON_EMPTY)
        self.event = ctypes.create_string_buffer(192)  # an XEvent: 24 longs
        X11.XSync(self.display, 0)
        self.fd = X11.XConnectionNumber(self.display)

    def Next(self, timeout):
        """Seconds on the monotonic clock of the next change, or None after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            while X11.XPending(self.display):
                X11.XNextEvent(self.display, self.event)
                if ctypes.c_int.from_buffer(self.event).value == self.notify:
                    seen = time.monotonic()
                    XDAMAGE.XDamageSubtract(self.display, self.damage, 0, 0)
                    X11.XFlush(self.display)
                    return seen
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)

    def Drain(self):
        while self.Next(0) is not None:
            pass

    def Key(self, name):
        code = X11.XKeysymToKeycode(self.display, X11.XStringToKeysym(name.encode()))
        XTST.XTestFakeKeyEvent(self.display, code, 1, 0)
        XTST.XTestFakeKeyEvent(self.display, code, 0, 0)
        X11.XFlush(self.display)


def Latency(window, presses, after_step=False):
    """Median milliseconds from a key press to the window's next change. Each press comes after
    a pause of a few frames, so after an idle frame, as a player's does (a fall tick that happens
    to paint meanwhile is drained); with after_step, right after the next fall step instead."""
    damage = Damage(window)
    samples = []
    for i in range(presses):
        time.sleep(0.12)
        damage.Drain()
        if after_step:
            # The next change with no key pressed is a fall step (700 ms apart during a game).
            if damage.Next(2.0) is None:
                continue
            time.sleep(0.001)  # the rest of the step's own drawing
            damage.Drain()
        sent = time.monotonic()
        damage.Key("Left" if i % 2 == 0 else "Right")
        seen = damage.Next(1.0)
        if seen is not None:
            samples.append((seen - sent) * 1000.0)
    if not samples:
        after = " after a fall step" if after_step else ""
        sys.exit(f"x_probe: no key press{after} changed the window")
    print(f"{statistics.median(samples):.2f}")


def DemoSteps(window):
    from support.board import ROWS, Playfield  # noqa: E402  the e2e tests' screen reader
    from support.picture import Picture  # noqa: E402

    env = dict(os.environ)

    def Xdotool(*args):
        return subprocess.run(["xdotool", *args], env=env, check=True, timeout=30,
                              stdout=subprocess.PIPE, text=True).stdout.split()

    def Visible(title):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout.split()

    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "window.xwd")

        def Take():
            subprocess.run(["xwd", "-silent", "-id", str(window), "-out", dump], env=env,
                           check=True, timeout=20)
            return Picture.Read(dump)
        playfield = Playfield.Find(Take())
        if playfield is None:
            sys.exit("x_probe: no drawn playfield in the window")
        Xdotool("windowfocus", "--sync", str(window))
        Xdotool("key", "ctrl+a")
        deadline = time.monotonic() + 10
        while not Visible("^Info$"):
            if time.monotonic() > deadline:
                sys.exit("x_probe: no Info dialog after Ctrl+A")
            time.sleep(0.02)
        Xdotool("windowfocus", "--sync", Visible("^Info$")[0])
        Xdotool("key", "Return")
        samples = []  # (time, lowest row with a drop) while the first drops fall
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            before = time.monotonic()
            cells = playfield.Cells(Take())
            taken = (before + time.monotonic()) / 2
            lowest = max((y for _, y in cells), default=0)
            if lowest == ROWS:
                break
            if lowest >= 2:
                samples.append((taken, lowest))
        Xdotool("windowfocus", "--sync", str(window))
    if len(samples) < 3:
        sys.exit(f"x_probe: the demo's first drops were seen {len(samples)} times only")
    # One row per step: the slope of row over time is the step rate.
    times, rows = zip(*samples)
    mean_t, mean_r = statistics.fmean(times), statistics.fmean(rows)
    slope = (sum((t - mean_t) * (r - mean_r) for t, r in samples)
             / sum((t - mean_t) ** 2 for t in times))
    print(f"{slope:.1f}")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command, window = sys.argv[1], int(sys.argv[2], 0)
    if command == "latency":
        Latency(window, int(sys.argv[3]))
    elif command == "latency-after-step":
        Latency(window, int(sys.argv[3]), after_step=True)
    elif command == "demo-steps":
        DemoSteps(window)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
