#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the real game window against a bare Qt window of the same client size, on a private
# Xvfb display:
#   start-up: from launch until the window is viewable, median of 5 launches after one warm-up
#             (polled with xdotool, so a few milliseconds of polling granularity), and from
#             launch until the first painted frame is flushed to the window (bench/first_frame.py,
#             from Qt's painting log; the bare window also reports its own first finished paint);
#   peak RSS: maximum resident set size from /usr/bin/time -v over the whole measuring run;
#   CPU:      user + system time over 10 s of wall time, after 1 s of warm-up once the window is
#             up, as a percentage of one core (the game sits in its demo, a 1 ms animation timer).
# Usage: bench/measure_window.sh [game binary] [bare window binary]
#   defaults: build/release/app/quenda-stapelo and build/release/bench/bare_qt_window (the bare
#   window is built with the release preset when it is missing). A missing game is reported and
#   only the bare window is measured.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$root/build/release/app/quenda-stapelo}"
bare="${2:-$root/build/release/bench/bare_qt_window}"
game_title="Quenda Stapelo"
bare_title="Bare Qt window"
launches=5
warm_up_s=1
cpu_window_s=10
timeout_s=20

for tool in Xvfb xdotool /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

if [[ ! -x "$bare" ]]; then
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j --target bare_qt_window >/dev/null)
fi

# A display number nobody holds.
display=""
for n in $(seq 90 199); do
  if [[ ! -e "/tmp/.X11-unix/X$n" && ! -e "/tmp/.X$n-lock" ]]; then
    display=$n
    break
  fi
done
[[ -n "$display" ]] || { echo "no free display between :90 and :199" >&2; exit 2; }

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
scratch="$(mktemp -d)"
cleanup() {
  if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
for _ in $(seq 1 200); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "Xvfb :$display did not come up" >&2; exit 2; }

now_ns() { date +%s%N; }

# Waits until a window of that exact title is viewable; fails if the process dies or time runs out.
wait_viewable() {
  local title="$1" pid="$2" deadline=$(($(now_ns) + timeout_s * 1000000000))
  until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "process $pid ended before its window showed" >&2; return 1; }
    (($(now_ns) < deadline)) || { echo "no window '$title' after ${timeout_s} s" >&2; return 1; }
  done
}

stop_app() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

median() { python3 -c 'import statistics, sys; print(f"{statistics.median(map(float, sys.argv[1:])):.1f}")' "$@"; }

# Milliseconds from launch to a viewable window, one launch.
startup_once() {
  local binary="$1" title="$2" start
  start=$(now_ns)
  "$binary" >/dev/null 2>&1 &
  app_pid=$!
  wait_viewable "$title" "$app_pid"
  local end
  end=$(now_ns)
  stop_app
  echo $(((end - start) / 1000))  # microseconds
}

startup_ms() {
  local binary="$1" title="$2" samples=()
  startup_once "$binary" "$title" >/dev/null  # warm-up: page cache, font cache
  for _ in $(seq 1 "$launches"); do samples+=("$(startup_once "$binary" "$title")"); done
  median "${samples[@]/%/e-3}"
}

# The bare window's own figure: milliseconds after main when its first paint had finished.
bare_first_frame_ms() {
  local samples=() line
  "$bare" --quit-after-first-frame >/dev/null 2>&1 || true
  for _ in $(seq 1 "$launches"); do
    line=$(timeout "$timeout_s" "$bare" --quit-after-first-frame 2>/dev/null)
    samples+=("$(sed -E 's/^first frame: ([0-9.]+) ms after main.*/\1/' <<<"$line")")
  done
  median "${samples[@]}"
}

cpu_ticks() {
  local stat rest fields
  stat=$(<"/proc/$1/stat")
  rest=${stat##*) }  # the command name may hold spaces; field 3 onwards follows its bracket
  read -ra fields <<<"$rest"
  echo $((fields[11] + fields[12]))  # utime + stime, fields 14 and 15
}

# Prints "<cpu percent of one core> <peak RSS in KiB>" for one run under /usr/bin/time -v.
cpu_and_rss() {
  local binary="$1" title="$2" report="$scratch/time.txt" child="" ticks0 ticks1 wall0 wall1
  /usr/bin/time -v -o "$report" "$binary" >/dev/null 2>&1 &
  app_pid=$!
  for _ in $(seq 1 1000); do
    child=$(cat "/proc/$app_pid/task/$app_pid/children" 2>/dev/null | awk '{print $1}')
    [[ -n "$child" ]] && break
    sleep 0.01
  done
  [[ -n "$child" ]] || { echo "no child under /usr/bin/time" >&2; return 1; }
  wait_viewable "$title" "$child"
  sleep "$warm_up_s"
  ticks0=$(cpu_ticks "$child")
  wall0=$(now_ns)
  sleep "$cpu_window_s"
  ticks1=$(cpu_ticks "$child")
  wall1=$(now_ns)
  kill "$child"
  wait "$app_pid" 2>/dev/null || true  # /usr/bin/time reports the signal and still writes the figures
  app_pid=""
  python3 - "$ticks0" "$ticks1" "$wall0" "$wall1" "$(getconf CLK_TCK)" "$report" <<'EOF'
import re, sys
t0, t1, w0, w1, hz = (int(v) for v in sys.argv[1:6])
text = open(sys.argv[6]).read()
rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
print(f"{(t1 - t0) / hz / ((w1 - w0) / 1e9) * 100:.1f} {rss}")
EOF
}

declare -A result
measure() {
  local key="$1" binary="$2" title="$3" cpu rss
  echo "measuring $key: $binary" >&2
  result[$key,startup]=$(startup_ms "$binary" "$title")
  result[$key,frame]=$(python3 "$root/bench/first_frame.py" "$binary" "$launches")
  read -r cpu rss < <(cpu_and_rss "$binary" "$title")
  result[$key,cpu]=$cpu
  result[$key,rss]=$(python3 -c "print(f'{$rss / 1024:.1f}')")
}

measure bare "$bare" "$bare_title"
bare_frame=$(bare_first_frame_ms)
have_game=0
if [[ -x "$game" ]]; then
  measure game "$game" "$game_title"
  have_game=1
else
  echo "game binary not found at $game; measuring the bare window only" >&2
fi

printf '\n%-40s %14s %16s\n' "on Xvfb :$display, 1024x768x24" "game" "bare Qt window"
row() {
  local label="$1" key="$2" game_value="-"
  ((have_game)) && game_value="${result[game,$key]}"
  printf '%-40s %14s %16s\n' "$label" "$game_value" "${result[bare,$key]}"
}
row "start-up to viewable, ms (median of $launches)" startup
row "start-up to first painted frame, ms" frame
row "peak RSS, MiB" rss
row "CPU over ${cpu_window_s} s, % of one core" cpu
printf '%-40s %14s %16s\n' "own first painted frame, ms after main" "-" "$bare_frame"
