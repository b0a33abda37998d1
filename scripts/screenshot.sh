#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's picture of a game in progress: builds the release game, runs it under a
# private X server, drops six pieces to the floor, and dumps the window while the seventh falls.
# Writes docs/screenshot.png and docs/screenshot@2x.png (every pixel doubled); with a scale
# factor (scripts/screenshot.sh 1.5) it runs the game at that QT_SCALE_FACTOR instead and writes
# docs/screenshot-<factor>x.png, the window as a high-DPI desktop shows it.
set -euo pipefail
factor=${1:-}
cd "$(dirname "$0")/.."
# Built first, then run again on a private X display (DISPLAY, XDG_RUNTIME_DIR and a session bus
# of its own, the desktop's display variables removed), which ends with this script.
if [ -z "${QUENDA_PRIVATE_DISPLAY:-}" ]; then
  scripts/setup.sh --test
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target quenda-stapelo
  exec python3 tests/e2e/support/with_display.py -- "$PWD/scripts/screenshot.sh" "$@"
fi
game=build/release/app/quenda-stapelo

# shellcheck source=scripts/work_folder.sh
source scripts/work_folder.sh

[ -n "$factor" ] && export QT_SCALE_FACTOR=$factor
scale=${factor:-1}
# The device pixel in the middle of logical pixel $1, and the device length of $1 logical pixels.
device() { awk -v x="$1" -v f="$scale" 'BEGIN { printf "%d", (x + 0.5) * f }'; }
length() { awk -v x="$1" -v f="$scale" 'BEGIN { printf "%d", x * f }'; }

"$game" >"$work/game.log" 2>&1 &
pids+=("$!")
window=$(timeout 30 xdotool search --sync --name '^Quenda Stapelo$' | head -n 1)
xdotool windowfocus --sync "$window"
# The client area is 234 x 176 pixels; what the window has above it is the menu bar.
eval "$(xdotool getwindowgeometry --shell "$window")"
menu=$((HEIGHT - $(length 176)))
# Drawing pixel (px, py) of the playfield is at (10 + px, 10 + py) in the client area.
background_at="$(device 11),$((menu + $(device 11)))"
row2_centres=()
for column in $(seq 1 15); do
  row2_centres+=(--pixel "$(device $((10 + 5 * column))),$((menu + $(device 20)))")
done

# Reads row 2, where every new piece is first drawn: "piece" when a centre there has a piece's
# fill colour (the demo's drops have random colours), "clear" when all are background.
row2() {
  xwd -silent -id "$window" -out "$work/window.xwd"
  python3 scripts/xwd_to_png.py "$work/window.xwd" --pixel "$background_at" "${row2_centres[@]}" |
    awk 'BEGIN { split("C0C0C0 FF0000 FF00FF 0000FF 00FF00 FFFF00 00FFFF", f)
                 for (i in f) fill[f[i]] = 1 }
         NR == 1 { background = $2; next }
         $2 in fill { piece = 1 } $2 != background { clear = 0; next }
         END { print piece ? "piece" : (clear == "" ? "clear" : "other") }'
}

wait_for_row2() {
  for _ in $(seq 200); do
    [ "$(row2)" = "$1" ] && return 0
    sleep 0.05
  done
  echo "screenshot: row 2 did not become $1" >&2
  exit 1
}

# The last piece has left row 2 (or the demo's drops are gone) and a new one has arrived.
wait_for_piece() {
  wait_for_row2 clear
  wait_for_row2 piece
}

keys() { xdotool key --delay 10 "$@"; }
repeat() { local key=$1 count=$2; for _ in $(seq "$count"); do printf '%s ' "$key"; done; }

keys ctrl+n
sleep 0.3
# Six pieces to the floor, spread from wall to wall so that no row fills.
# shellcheck disable=SC2046  # the repeated key names are meant to split into words
for moves in "$(repeat Left 14)" "$(repeat Right 14)" "$(repeat Left 14) Up $(repeat Right 4)" \
             "$(repeat Right 14) $(repeat Left 5)" "$(repeat Left 14) $(repeat Right 8)" \
             "$(repeat Left 14) Up"; do
  wait_for_piece
  keys $moves $(repeat Down 29)
done
# The seventh piece falls freely for a few rows, turned once.
wait_for_piece
keys Down Up
sleep 3.2

mkdir -p docs
xwd -silent -id "$window" -out "$work/window.xwd"
if [ -n "$factor" ]; then
  python3 scripts/xwd_to_png.py "$work/window.xwd" "docs/screenshot-${factor}x.png"
  echo "screenshot: wrote docs/screenshot-${factor}x.png"
  exit 0
fi
python3 scripts/xwd_to_png.py "$work/window.xwd" docs/screenshot.png
python3 scripts/xwd_to_png.py "$work/window.xwd" docs/screenshot@2x.png --scale 2
echo "screenshot: wrote docs/screenshot.png and docs/screenshot@2x.png"
