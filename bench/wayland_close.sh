#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How often, and how fast, the game ends on a Wayland compositor's close request (and on SIGTERM
# with --sigterm): RUNS runs (at least 50 for the figure) of every state of the close table under
# headless sway, mutter and KWin, and one table (state, way, compositor, runs, hangs, failed, runs
# slower than 0.5 s, median and max exit time in ms). The tests only bound an exit by its hang
# (5 s); the half second is this figure's. JOBS states run at once, each in a compositor of its
# own: quicker, but the machine is then busier, which the times show.
#
#   bench/wayland_close.sh GAME [--runs N] [--jobs N] [--sigterm]
#                              [--compositors "sway mutter mutter-screen kwin"]
#                              [--states "demo,running,..."]
# mutter-screen is mutter with its screen cast (PipeWire), for the row flash mutter alone cannot
# steer; it needs PipeWire, WirePlumber and GStreamer's PipeWire source.
# KEEP=1 keeps every run's log and the game's output of the runs that failed.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/close_table.sh
source "$here/close_table.sh"
test_script="$here/../tests/e2e/wayland_close_e2e_test.py"
usage="usage: wayland_close.sh GAME [--runs N] [--jobs N] [--sigterm] [--compositors LIST]"
usage+=" [--states LIST]"
game="${1:?$usage}"
shift
runs=50
jobs=1
ways="close request"
compositors="sway mutter kwin"
states=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --sigterm) ways="close request,SIGTERM"; shift ;;
    --compositors) compositors="$2"; shift 2 ;;
    --states) states="$2"; shift 2 ;;
    *) echo "wayland_close: unknown option $1" >&2; exit 2 ;;
  esac
done

# The system's Python has the D-Bus bindings mutter's keys need.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
[ -z "${KEEP:-}" ] || { trap - EXIT; echo "wayland_close: the runs' logs stay in $out"; }

# Every state of the close table each can reach: mutter and KWin give no shots of a window to
# steer a row flash by, and mutter's close request (Alt+F4) never reaches the game window behind
# the Info dialog, so there that state counts only with SIGTERM.
common="demo,running,on Break,New Game box,Stop Game box,Game Over box"
all_states() {
  case "$1" in
    sway) echo "$common,Info dialog,row flash" ;;
    mutter-screen) echo "row flash" ;;
    mutter) [ "$ways" = "close request" ] && echo "$common" || echo "$common,Info dialog" ;;
    *) echo "$common,Info dialog" ;;
  esac
}

pids=()
for compositor in $compositors; do
  IFS=, read -r -a list <<< "${states:-$(all_states "$compositor")}"
  for state in "${list[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    log="$out/$compositor-${state// /_}.log"
    "$python" "$test_script" "$game" --compositor "$compositor" --table --repeats "$runs" \
      --states "$state" --ways "$ways" --artifacts "$out/${compositor}-${state// /_}" \
      > "$log" 2>&1 &
    pids+=($!)
  done
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

print_close_table wayland_close "$out"
exit $status
