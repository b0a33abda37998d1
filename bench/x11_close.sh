#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How fast the game ends on X11 in every state and every way of the close table: RUNS runs (at
# least 50 for the figure) of each case on a private Xvfb, and one table (state, way, runs, hangs,
# failed, runs slower than 0.5 s, median and max exit time in ms). The test only bounds an exit
# by its hang (5 s); the half second is this figure's. JOBS states run at once, each on an X
# server of its own: quicker, but the machine is then busier, which the times show.
#
#   bench/x11_close.sh GAME [--runs N] [--jobs N] [--states "demo,running,..."]
# KEEP=1 keeps every run's log and the game's output of the runs that failed.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/close_table.sh
source "$here/close_table.sh"
test_script="$here/../tests/e2e/close_e2e_test.py"
usage="usage: x11_close.sh GAME [--runs N] [--jobs N] [--states LIST]"
game="${1:?$usage}"
shift
runs=50
jobs=1
states="demo,running,on Break,New Game box,Stop Game box,Game Over box,Info dialog,row flash"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --states) states="$2"; shift 2 ;;
    *) echo "x11_close: unknown option $1" >&2; exit 2 ;;
  esac
done

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
[ -z "${KEEP:-}" ] || { trap - EXIT; echo "x11_close: the runs' logs stay in $out"; }

pids=()
IFS=, read -r -a list <<< "$states"
for state in "${list[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  python3 "$test_script" "$game" --table --repeats "$runs" --states "$state" \
    --artifacts "$out/${state// /_}" > "$out/${state// /_}.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

print_close_table x11_close "$out"
exit $status
