#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, checks the format of the C++ and the Python and that every picture in docs/ has the
# command that makes it again, builds and runs every test: once in a normal debug
# build, once under the address and undefined-behaviour sanitizers, then the browser build: its
# unit tests under node (and the same game as the debug build's, event for event), and its page
# in Chromium and Firefox. The release build is compiled too, so the benchmarks keep building,
# but they are not run here. Last, the Debian package is built and checked as a distribution
# would install it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
jobs=${JOBS:-$(nproc)}
# The end-to-end tests spend most of their time waiting on the game's ticks (a piece takes two to
# lock), each on a display of its own, so twice as many tests as cores run at once.
test_jobs=${TEST_JOBS:-$((jobs * 2))}
# Here the display tools are installed, so the display tests must run, not skip.
export QUENDA_REQUIRE_DISPLAY_TESTS=1
# The C++ keeps the style of .clang-format, the Python pycodestyle's (setup.cfg) without the
# mistakes pyflakes finds (an unused import, a name never defined): checked first, in seconds.
echo "== format =="
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
  git ls-files -z '*.py' | xargs -0 pycodestyle
  git ls-files -z '*.py' | xargs -0 pyflakes3
else
  find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
  find . -path ./build -prune -o -path '*/node_modules' -prune -o -name '*.py' -print0 |
    xargs -0 pycodestyle
  find . -path ./build -prune -o -path '*/node_modules' -prune -o -name '*.py' -print0 |
    xargs -0 pyflakes3
fi
echo "== docs =="
python3 scripts/check_docs_pictures.py
for preset in debug asan web-unit web; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$test_jobs" --output-on-failure
done
echo "== release (build only) =="
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
echo "== package =="
JOBS=$jobs DEB_BUILD_OPTIONS=nocheck scripts/check_package.sh
