#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the real game window against a bare Qt window of the same client size, on a private
# X display (tests/e2e/support/with_display.py), and prints both side by side:
#   start-up: from launch until the window is viewable, median of 5 launches after one warm-up
#             (polled with xdotool, so a few milliseconds of polling granularity), and from
#             launch until the first painted frame is flushed to the window (bench/first_frame.py,
#             from Qt's painting log; the bare window also reports its own first finished paint);
#   peak RSS: maximum resident set size from /usr/bin/time -v over the whole measuring run;
#   resident set size 3 s after launch, median of 5 launches (VmRSS of /proc/PID/status; the
#             proportional set is left out, as it splits each shared page among whatever other
#             processes on the machine map the same libraries at that moment);
#   CPU and wake-ups: user + system time as a percentage of one core, and context switches
#             (voluntary + involuntary, of all threads, from /proc/PID/task/*/status) per second,
#             each over 20 s: with the window mapped (the game sits in its demo), unmapped
#             (xdotool windowunmap), and, for the game, during a game at its 700 ms fall interval;
#   demo steps per second: the demo is started over (About, then Return) and its first drops are
#             timed on their way down, one row per step (bench/x_probe.py, from window dumps);
#   key to screen: Left and Right in turn through XTest during the game, each timed until the
#             window's pixels next change (XDamage), median of 40 presses: after an idle frame,
#             and sent a millisecond after a fall step has changed the window;
#   the floor for the demo: CPU and wake-ups of the bare window while it repaints an area of the
#             playfield's drawing size every 16 ms (bare_qt_window --repaint-area), mapped.
# Usage: bench/measure_window.sh [game binary] [bare window binary] [other game binary]
#   defaults: build/release/app/quenda-stapelo and build/release/bench/bare_qt_window (the bare
#   window is built with the release preset when it is missing). A missing game is reported and
#   only the bare window is measured. Another build of the game (the one before a change) is
#   measured the same way in the same run, as a third column.
# bench/measure_wayland.py is the twin under headless sway and mutter.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$root/build/release/app/quenda-stapelo}"
bare="${2:-$root/build/release/bench/bare_qt_window}"
other="${3:-}"
game_title="Quenda Stapelo"
bare_title="Bare Qt window"
launches=5
warm_up_s=1
phase_s=20
settle_s=1
key_presses=40
timeout_s=20
probe="$root/bench/x_probe.py"

for tool in xdotool /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

if [[ ! -x "$bare" ]]; then
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j --target bare_qt_window >/dev/null)
fi

# Everything below runs on a private X display (DISPLAY, XDG_RUNTIME_DIR and a session bus of
# its own, QT_QPA_PLATFORM=xcb), which ends with this script.
if [[ -z "${QUENDA_PRIVATE_DISPLAY:-}" ]]; then
  exec python3 "$root/tests/e2e/support/with_display.py" --screen 1024x768x24 -- \
    "$root/bench/measure_window.sh" "$game" "$bare" ${other:+"$other"}
fi
app_pid=""
scratch="$(mktemp -d)"
cleanup() {
  if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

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

# The median of the numbers given, to $digits decimals (one unless set).
median() {
  python3 -c 'import statistics, sys; print(f"{statistics.median(map(float, sys.argv[2:])):.{sys.argv[1]}f}")' \
    "${digits:-1}" "$@"
}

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

# Mebibytes resident 3 s after launch, the median of the launches.
resident_at_3s() {
  local binary="$1" samples=()
  for _ in $(seq 1 "$launches"); do
    "$binary" >/dev/null 2>&1 &
    app_pid=$!
    sleep 3
    samples+=("$(awk '/^VmRSS:/ { print $2 / 1024 }' "/proc/$app_pid/status")")
    stop_app
  done
  digits=2 median "${samples[@]}"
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

# Voluntary and involuntary context switches of all threads: each one is a wake-up or a
# preemption of the process.
switches() {
  cat "/proc/$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { total += $2 } END { print total + 0 }'
}

# Prints "<cpu percent of one core> <wake-ups per second>" over phase_s seconds of process $1.
phase() {
  local pid="$1" ticks0 ticks1 wall0 wall1 sw0 sw1
  ticks0=$(cpu_ticks "$pid")
  sw0=$(switches "$pid")
  wall0=$(now_ns)
  sleep "$phase_s"
  ticks1=$(cpu_ticks "$pid")
  sw1=$(switches "$pid")
  wall1=$(now_ns)
  python3 -c "
t0, t1, s0, s1, w0, w1, hz = map(int, '$ticks0 $ticks1 $sw0 $sw1 $wall0 $wall1 $(getconf CLK_TCK)'.split())
seconds = (w1 - w0) / 1e9
print(f'{(t1 - t0) / hz / seconds * 100:.2f} {(s1 - s0) / seconds:.1f}')"
}

# One run under /usr/bin/time -v through every phase; fills result[key,...].
phases() {
  local key="$1" binary="$2" title="$3" is_game="$4" report="$scratch/time.txt" child="" window
  /usr/bin/time -v -o "$report" "$binary" >/dev/null 2>&1 &
  app_pid=$!
  for _ in $(seq 1 1000); do
    child=$(cat "/proc/$app_pid/task/$app_pid/children" 2>/dev/null | awk '{print $1}')
    [[ -n "$child" ]] && break
    sleep 0.01
  done
  [[ -n "$child" ]] || { echo "no child under /usr/bin/time" >&2; return 1; }
  wait_viewable "$title" "$child"
  window=$(xdotool search --onlyvisible --name "^${title}\$" | head -1)
  sleep "$warm_up_s"
  read -r "result[$key,cpu_mapped]" "result[$key,wake_mapped]" < <(phase "$child")
  xdotool windowunmap --sync "$window"
  sleep "$settle_s"
  read -r "result[$key,cpu_unmapped]" "result[$key,wake_unmapped]" < <(phase "$child")
  xdotool windowmap --sync "$window"
  sleep "$settle_s"
  if ((is_game)); then
    result[$key,steps]=$(python3 "$probe" demo-steps "$window" || echo "too fast to see")
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+n
    sleep "$settle_s"
    read -r "result[$key,cpu_game]" "result[$key,wake_game]" < <(phase "$child")
    xdotool windowfocus --sync "$window"
    result[$key,latency]=$(python3 "$probe" latency "$window" "$key_presses")
    result[$key,latency_step]=$(python3 "$probe" latency-after-step "$window" "$key_presses")
  fi
  kill "$child"
  wait "$app_pid" 2>/dev/null || true  # /usr/bin/time reports the signal and still writes the figures
  app_pid=""
  result[$key,rss]=$(python3 -c "
import re
kib = int(re.search(r'Maximum resident set size \(kbytes\): (\d+)', open('$report').read()).group(1))
print(f'{kib / 1024:.1f}')")
}

declare -A result
measure() {
  local key="$1" binary="$2" title="$3" is_game="$4"
  echo "measuring $key: $binary" >&2
  result[$key,startup]=$(startup_ms "$binary" "$title")
  result[$key,frame]=$(python3 "$root/bench/first_frame.py" "$binary" "$launches")
  result[$key,rss3]=$(resident_at_3s "$binary")
  phases "$key" "$binary" "$title" "$is_game"
}

measure bare "$bare" "$bare_title" 0
bare_frame=$(bare_first_frame_ms)

# What Qt itself costs to put a demo-sized area on screen 62 times a second, its frames sent over
# the socket as the game sends its own.
QT_XCB_NO_MITSHM=1 "$bare" --repaint-area >/dev/null 2>&1 &
app_pid=$!
wait_viewable "$bare_title" "$app_pid"
sleep "$warm_up_s"
read -r floor_cpu floor_wake < <(phase "$app_pid")
stop_app
have_game=0
if [[ -x "$game" ]]; then
  measure game "$game" "$game_title" 1
  have_game=1
else
  echo "game binary not found at $game; measuring the bare window only" >&2
fi
[[ -z "$other" ]] || measure other "$other" "$game_title" 1

w=52
printf "\n%-${w}s %14s %16s %14s\n" "on Xvfb $DISPLAY, 1024x768x24" "game" "bare Qt window" \
  "${other:+other game}"
row() {
  local label="$1" key="$2" game_value="-"
  ((have_game)) && game_value="${result[game,$key]:--}"
  printf "%-${w}s %14s %16s %14s\n" "$label" "$game_value" "${result[bare,$key]:--}" \
    "${other:+${result[other,$key]:--}}"
}
row "start-up to viewable, ms (median of $launches)" startup
row "start-up to first painted frame, ms" frame
row "peak RSS, MiB" rss
row "resident at 3 s, MiB (median of $launches)" rss3
row "CPU, % of one core, demo, mapped (${phase_s} s)" cpu_mapped
row "wake-ups/s, demo, mapped" wake_mapped
row "CPU, % of one core, unmapped (${phase_s} s)" cpu_unmapped
row "wake-ups/s, unmapped" wake_unmapped
row "CPU, % of one core, game at 700 ms (${phase_s} s)" cpu_game
row "wake-ups/s, game at 700 ms" wake_game
row "demo steps/s" steps
row "key to screen, ms (median of $key_presses)" latency
row "key to screen right after a fall step, ms" latency_step
printf "%-${w}s %14s %16s\n" "own first painted frame, ms after main" "-" "$bare_frame"
printf "%-${w}s %14s %16s\n" "CPU, % of one core, repainting 106x156 every 16 ms" "-" "$floor_cpu"
printf "%-${w}s %14s %16s\n" "wake-ups/s, repainting 106x156 every 16 ms" "-" "$floor_wake"
