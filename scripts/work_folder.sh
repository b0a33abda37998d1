# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that start programs of their own (check_package.sh, screenshot.sh): a
# private folder in $work, and every process whose id is added to pids ended, waited for and
# the folder removed when the script exits, however it exits.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
