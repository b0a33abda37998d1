# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that show the game on a private X server.
# start_private_xvfb LOG: starts Xvfb on the first free display from :100 on, waits until it
# answers, sets `display` (":N") and adds the server's pid to the caller's `pids` array, which
# the caller's exit trap kills. Returns 1 when no display could be had.
start_private_xvfb() {
  local log=$1 number xvfb
  display=
  for number in $(seq 100 199); do
    if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then continue; fi
    Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp >"$log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
      if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then
        display=":$number"
        pids+=("$xvfb")
        return 0
      fi
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb" 2>/dev/null || true
  done
  return 1
}
