#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's command line, without any display: what it prints and its exit code.

Every case runs with no DISPLAY and no WAYLAND_DISPLAY, so an option that wrongly went on to
open a window shows up as exit code 1 and the no-display line instead of its own result.
"""
import os
import re
import subprocess
import sys

NO_DISPLAY = (r"quenda-stapelo: cannot open a window on the display "
              r"\(neither DISPLAY nor WAYLAND_DISPLAY is set\)\n")

# (arguments, exit code, stream, a pattern the stream must match in full)
CASES = [
    (["--help"], 0, "stdout",
     r"Usage: quenda-stapelo \[options\]\n(.*\n)*.*--version.*\n(.*\n)*.*--zoom <FACTOR>.*\n(.*\n)*"),
    (["-h"], 0, "stdout", r"Usage: quenda-stapelo \[options\]\n(.*\n)*"),
    (["--version"], 0, "stdout", r"quenda-stapelo \d+\.\d+(\.\d+)?\n"),
    # Qt's own options, with their values, pass our check and go on to Qt.
    (["-style", "Fusion", "-platform", "offscreen", "--version"], 0, "stdout",
     r"quenda-stapelo \d+\.\d+(\.\d+)?\n"),
    (["--bogus"], 2, "stderr",
     r"quenda-stapelo: Unknown option 'bogus'\.\nUsage: quenda-stapelo \[options\]\n.*\n"),
    (["stray"], 2, "stderr",
     r"quenda-stapelo: unexpected argument 'stray'\nUsage: quenda-stapelo \[options\]\n"),
    ([], 1, "stderr", NO_DISPLAY),
]
# A zoom factor from 1 to 4 is taken and the game goes on to the display; anything else is
# refused in one line, before any display is tried.
CASES += [(["--zoom", value], 1, "stderr", NO_DISPLAY) for value in ("1", "1.25", "2", "4")]
CASES += [(["--zoom=3"], 1, "stderr", NO_DISPLAY)]
CASES += [(["--zoom", value], 2, "stderr",
           r"quenda-stapelo: --zoom takes a factor from 1 to 4, such as 2 or 1\.5, not '"
           + re.escape(value) + r"'\n")
          for value in ("0.99", "4.01", "0", "-2", "two", "2x", "", "nan", "inf")]


def main():
    game = sys.argv[1]
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    failures = 0
    for arguments, code, stream, pattern in CASES:
        try:
            run = subprocess.run([game, *arguments], env=env, capture_output=True, text=True,
                                 timeout=30)
        except subprocess.TimeoutExpired:
            print(f"FAIL {arguments}: still running after 30 s")
            failures += 1
            continue
        output = run.stdout if stream == "stdout" else run.stderr
        # Qt's own start-up notes (a missing runtime directory) are not ours to check.
        if stream == "stderr":
            output = "".join(line for line in output.splitlines(keepends=True)
                             if not line.startswith("QStandardPaths:"))
        if run.returncode != code or not re.fullmatch(pattern, output):
            print(f"FAIL {arguments}: exit {run.returncode} (want {code}), {stream}:\n{output}")
            failures += 1
        else:
            print(f"ok   {arguments}: exit {code}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
