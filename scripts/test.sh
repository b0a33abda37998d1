#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test: once in a normal debug build, once under the address and
# undefined-behaviour sanitizers. The release build is compiled too, so the benchmarks keep
# building, but they are not run here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
for preset in debug asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --output-on-failure
done
echo "== release (build only) =="
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
