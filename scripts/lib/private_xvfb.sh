# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that show the game on a private X server.
# display_free N: whether Xvfb can take display :N. A lock whose server has died (killed, so it
# could not clean up) counts as free: Xvfb takes such a display over, lock and socket alike.
display_free() {
  local lock="/tmp/.X$1-lock" pid
  if [ ! -e "$lock" ]; then [ ! -e "/tmp/.X11-unix/X$1" ]; return; fi
  pid=$(tr -d ' \n' <"$lock" 2>/dev/null) || return 1
  [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && [ ! -d "/proc/$pid" ]
}

# start_private_xvfb LOG: starts Xvfb on the first free display from :100 on, waits until it
# answers, sets `display` (":N") and adds the server's pid to the caller's `pids` array, which
# the caller's exit trap kills. Returns 1 when no display could be had.
start_private_xvfb() {
  local log=$1 number xvfb
  display=
  for number in $(seq 100 199); do
    display_free "$number" || continue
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
