#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Milliseconds from launch until a Qt Widgets program has put its first painted frame on the
display, median of several launches. Qt's own painting log says when a top-level's backing
store is flushed to the window; the first such line marks the first frame. The same measure
works for any Qt Widgets program, so the game and a bare window compare fairly.

  first_frame.py BINARY [LAUNCHES]   (DISPLAY must name a running X server)
"""
import os
import selectors
import statistics
import subprocess
import sys
import time

FLUSH = b"qt.widgets.painting: Flushing"
TIMEOUT_S = 20


def once(binary):
    env = dict(os.environ, QT_LOGGING_RULES="qt.widgets.painting=true")
    start = time.monotonic()
    process = subprocess.Popen([binary], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    try:
        selector = selectors.DefaultSelector()
        selector.register(process.stderr, selectors.EVENT_READ)
        pending = b""
        while time.monotonic() - start < TIMEOUT_S:
            if not selector.select(timeout=0.5):
                continue
            chunk = os.read(process.stderr.fileno(), 65536)
            if not chunk:
                break
            pending += chunk
            if FLUSH in pending:
                return (time.monotonic() - start) * 1000.0
            pending = pending[-len(FLUSH):]
        raise SystemExit(f"{binary}: no painted frame within {TIMEOUT_S} s")
    finally:
        process.kill()
        process.wait()


def main():
    binary = sys.argv[1]
    launches = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    once(binary)  # warm-up: page cache, font cache
    print(f"{statistics.median(once(binary) for _ in range(launches)):.1f}")


if __name__ == "__main__":
    main()
