#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks it with lintian, unpacks it into a temporary root and checks
# what a distribution would install: the desktop entry and the metainfo validate, the files are
# named after the application id, and the unpacked game opens its window under Xvfb (X11) and
# under a headless weston (Wayland) with the right app id and size.
# CI calls this right after the test suite, so it builds with DEB_BUILD_OPTIONS=nocheck.
set -euo pipefail
cd "$(dirname "$0")/.."

app_id=$(sed -n 's/^set(QUENDA_APP_ID "\(.*\)")$/\1/p' CMakeLists.txt)
version=$(sed -n 's/^project(QuendaStapelo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The client area; a window adds its menu bar above it.
client_width=234
client_height=176

# shellcheck source=scripts/work_folder.sh
source scripts/work_folder.sh
fail() {
  echo "check-package: FAILED: $*" >&2
  exit 1
}
step() { echo "check-package: $*"; }

step "building the package (log in build/package.log)"
mkdir -p build
DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-nocheck} scripts/package.sh >build/package.log 2>&1 ||
  { tail -n 40 build/package.log >&2; fail "the package did not build"; }
deb=$(ls build/package/quenda-stapelo_"${version}"_*.deb | grep -v dbgsym)

step "lintian"
lintian_status=0
lintian --fail-on error --pedantic --info "${deb%.deb}.changes" >"$work/lintian.log" 2>&1 ||
  lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

step "unpacking $deb"
root=$work/root
dpkg -x "$deb" "$root"
game=$root/usr/games/quenda-stapelo
expected=(
  usr/games/quenda-stapelo
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  usr/share/man/man6/quenda-stapelo.6.gz
  usr/share/doc/quenda-stapelo/copyright
  usr/share/doc/quenda-stapelo/readme.txt
)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do [ -f "$root/$file" ] || fail "the package lacks /$file"; done
# The texts are laid out in a face with Arial's metrics (Liberation Sans, or Arimo); in the nearest
# other sans face the Info title no longer fits its dialog.
step "depends on a face with Arial's metrics"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *"fonts-liberation2 | fonts-liberation | fonts-croscore"* ]] ||
  fail "the package does not depend on the Liberation fonts: $depends"
# The game reaches Qt's Wayland connection through Qt's private native interface, which holds for
# the Qt it was built with alone.
step "depends on the Qt it was built with"
qt=$(dpkg-query -W -f '${Version}' qt6-base-dev | sed 's/[+~-].*//')
[[ "$depends" == *"qt6-base-abi (= $qt)"* ]] ||
  fail "the package does not depend on qt6-base-abi (= $qt): $depends"

step "desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
  fail "the desktop entry does not validate"
step "appstreamcli validate --pedantic --no-net"
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo does not validate"

step "--version"
[ "$("$game" --version)" = "quenda-stapelo $version" ] || fail "--version does not say $version"

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING

step "X11: the unpacked game on a private X display"
# The game's geometry, read on a display of its own that ends with the command.
geometry=$(GAME=$game LOG=$work/x11.log python3 tests/e2e/support/with_display.py -- bash -c '
  "$GAME" >"$LOG" 2>&1 &
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Quenda Stapelo\$" | head -n 1)
  [ -n "$window" ] && xdotool getwindowgeometry --shell "$window"') ||
  { cat "$work/x11.log" >&2; fail "no game window on X11"; }
eval "$geometry"
step "X11 window ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -eq "$client_width" ] && [ "$HEIGHT" -gt "$client_height" ] ||
  fail "the X11 window is ${WIDTH}x${HEIGHT}, not $client_width wide and taller than $client_height"
x11_height=$HEIGHT

step "Wayland: the unpacked game under a headless weston"
socket=quenda-check-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --width=800 --height=600 \
  >"$work/weston.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { cat "$work/weston.log" >&2; fail "weston did not start"; }
# The client's own protocol log tells what it asked the compositor for. Without Qt's window
# decoration the surface is exactly the window: the menu bar and the client area.
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_WAYLAND_DISABLE_WINDOWDECORATION=1 \
  WAYLAND_DEBUG=client "$game" >"$work/wayland.log" 2>&1 &
wayland_game=$!
pids+=("$wayland_game")
geometry=
for _ in $(seq 200); do
  geometry=$(sed -n 's/.*-> wl_shm_pool@[0-9]*\.create_buffer(new id wl_buffer@[0-9]*, 0, \([0-9]*\), \([0-9]*\),.*/\1x\2/p' \
    "$work/wayland.log" | head -n 1)
  [ -n "$geometry" ] && break
  kill -0 "$wayland_game" 2>/dev/null || break
  sleep 0.1
done
app_ids=$(sed -n 's/.*-> xdg_toplevel@[0-9]*\.set_app_id("\(.*\)")$/\1/p' "$work/wayland.log" | sort -u)
step "Wayland app id '$app_ids', first buffer $geometry"
[ "$app_ids" = "$app_id" ] || { tail -20 "$work/wayland.log" >&2; fail "the app id is not $app_id"; }
[ "$geometry" = "${client_width}x$x11_height" ] ||
  fail "the Wayland window is '$geometry', not ${client_width}x$x11_height as on X11"
kill "$wayland_game"

step "ok"
