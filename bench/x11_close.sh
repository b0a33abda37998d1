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

printf '%-14s %-16s %-7s %4s %5s %6s %10s %7s %9s %7s\n' \
  state way session runs hangs failed "not set up" "> 0.5 s" "median ms" "max ms"
for log in "$out"/*.log; do
  # The rows of each state's table; a state that could not run at all says why.
  sed -n '/^state  /,$p' "$log" | grep -v -e '^state  ' -e 'runs failed' ||
    { echo "x11_close: $(basename "$log"):"; tail -3 "$log"; }
done
# What went wrong, counted: hangs, other statuses, and the steps that did not reach a state.
failed="$(cat "$out"/*.log | grep ': FAILED ' | sed -e 's/, run [0-9]*:/:/' \
  -e 's/, [0-9]* ms.*//' -e 's/[0-9.]* s;.*//' | sort | uniq -c || true)"
[ -z "$failed" ] || { echo; echo "failed runs, counted:"; echo "$failed"; }
exit $status
