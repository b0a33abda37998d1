#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and starts the game, with what playing needs only: a release build of its own
# without the tests and the benchmarks (those come with scripts/test.sh). Its arguments go to
# the game, e.g. scripts/run.sh --zoom 2.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DQUENDA_BUILD_BENCH=OFF >/dev/null
cmake --build build/play -j "$(nproc)" --target quenda-stapelo
exec build/play/app/quenda-stapelo "$@"
