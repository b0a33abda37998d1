# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by x11_close.sh and wayland_close.sh: print_close_table NAME FOLDER prints one table of
# the close test's --table runs whose logs (*.log) are in FOLDER, and the failed runs counted.
print_close_table() {
  local name=$1 out=$2 log failed
  printf '%-14s %-16s %-7s %4s %5s %6s %10s %7s %9s %7s\n' \
    state way session runs hangs failed "not set up" "> 0.5 s" "median ms" "max ms"
  for log in "$out"/*.log; do
    # The rows of each state's table; a state that could not run at all says why.
    sed -n '/^state  /,$p' "$log" | grep -v -e '^state  ' -e 'runs failed' ||
      { echo "$name: $(basename "$log"):"; tail -3 "$log"; }
  done
  # What went wrong, counted: hangs, other statuses, and the steps that did not reach a state.
  failed="$(cat "$out"/*.log | grep ': FAILED ' | sed -e 's/, run [0-9]*:/:/' \
    -e 's/, [0-9]* ms.*//' -e 's/[0-9.]* s;.*//' | sort | uniq -c || true)"
  [ -z "$failed" ] || { echo; echo "failed runs, counted:"; echo "$failed"; }
}
