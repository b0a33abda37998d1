#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and starts the game, with what playing needs only: a release build of its own
# without the tests and the benchmarks (those come with scripts/test.sh). Its arguments go to
# the game, e.g. scripts/run.sh --zoom 2.
#
# scripts/run.sh --web builds the browser page instead (build/web/page, static files for any web
# host), serves it on 127.0.0.1, prints the address and opens it in the desktop's browser where
# there is one; Ctrl+C stops serving. --port N serves on port N.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --web ]; then
  shift
  port=0
  [ "${1:-}" = --port ] && port=${2:?--port needs a number}
  scripts/setup.sh --web
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$(nproc)" --target quenda_web
  exec python3 scripts/serve_page.py build/web/page --port "$port" --open
fi
scripts/setup.sh
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DQUENDA_BUILD_BENCH=OFF >/dev/null
cmake --build build/play -j "$(nproc)" --target quenda-stapelo
exec build/play/app/quenda-stapelo "$@"
