#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs Debian's packages that are missing: with no argument what building and playing the
# game need (scripts/run.sh), with --web what building and serving its page need (scripts/run.sh
# --web), with --test also what the tests, the benchmarks and the package need (scripts/test.sh,
# scripts/package.sh), the page's test packages included (npm ci in tests/web, from the lock
# file; no browser is downloaded: the tests drive Debian's). --list prints the packages instead.
# Safe to run again: with everything present it only checks, quietly.
set -euo pipefail

# Building and playing: the compiler, CMake, Qt (with its private headers, for the native
# interface that hands out its Wayland connection), the Wayland client header (the game asks a
# compositor whether it draws window frames), the fonts and Qt's Wayland plugin.
play_packages=(
  g++ cmake make
  qt6-base-dev qt6-base-private-dev libxcb1-dev libwayland-dev fonts-dejavu-core fonts-liberation2
  qt6-wayland
)
# The tests, the benchmarks and the package: test frameworks, display servers and their tools,
# the accessibility bus, the packaging and validation tools, the C++ formatter and the Python
# checkers; openbox is the X11 window manager a box is tried under; sway, mutter and KWin are
# the Wayland compositors the end-to-end tests run the game under, mutter also with its Xwayland
# (GNOME's session) and its screen read through PipeWire and GStreamer; perf times the steps of
# the start (bench/trace_wayland_start.py).
test_packages=(
  pkg-config clang-format pyflakes3 pycodestyle
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps x11-utils openbox
  dpkg-dev debhelper fakeroot lintian desktop-file-utils appstream
  weston sway wtype grim mutter python3-dbus
  dbus-daemon at-spi2-core python3-pyatspi
  xwayland pipewire-bin wireplumber gstreamer1.0-pipewire gstreamer1.0-tools python3-gi
  kwin-wayland kwin-style-breeze
  linux-perf
  chromium firefox-esr
)
# The page: Debian's emscripten (with its prebuilt system libraries, so nothing is downloaded),
# the acorn its optimiser needs, terser to minify the page's scripts, fontTools with brotli to
# cut the page's fonts, and the fonts.
web_packages=(
  emscripten node-acorn node-terser python3-fonttools python3-brotli fonts-liberation2
)

list=0
test=0
packages=("${play_packages[@]}")
for argument in "$@"; do
  case "$argument" in
    --web) packages=("${web_packages[@]}") ;;
    --test) test=1 ;;
    --list) list=1 ;;
    *) echo "usage: scripts/setup.sh [--web] [--test] [--list]" >&2; exit 2 ;;
  esac
done
[ "$test" -eq 1 ] && packages=("${play_packages[@]}" "${test_packages[@]}" "${web_packages[@]}")
# Node and npm may come from elsewhere than Debian (a newer node brings its own npm, which
# Debian's npm package would conflict with): Debian's are installed only where none is.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
[ "$test" -eq 1 ] && ! command -v npm >/dev/null 2>&1 && packages+=(npm)
if [ "$list" -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done
# The page's test packages, from the lock file, once per change of it.
node_packages() {
  [ "$test" -eq 1 ] || return 0
  local folder=tests/web stamp=tests/web/node_modules/.quenda-lock
  cd "$(dirname "$0")/.."
  if [ -f "$stamp" ] && cmp -s "$folder/package-lock.json" "$stamp"; then return 0; fi
  echo "setup: npm ci in $folder"
  (cd "$folder" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$folder/package-lock.json" "$stamp"
}

if [ ${#missing[@]} -eq 0 ]; then
  node_packages
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: these Debian packages are missing and I am not root and have no sudo:" >&2
  echo "  ${missing[*]}" >&2
  echo "setup: install them (apt-get install ${missing[*]}) and run me again." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! { "${as_root[@]}" apt-get update -qq &&
       "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }; then
  echo "setup: could not install: ${missing[*]}" >&2
  echo "setup: the package list is: ${packages[*]}" >&2
  exit 1
fi
node_packages
