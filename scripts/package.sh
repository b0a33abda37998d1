#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a copy of the sources, so that the build leaves nothing in the
# tree: the .deb, .buildinfo and .changes end up in build/package/.
# DEB_BUILD_OPTIONS passes through (nocheck skips the tests at build time).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

version=$(sed -n 's/^project(QuendaStapelo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$changelog" ]; then
  echo "package: CMakeLists.txt says version $version, debian/changelog says $changelog" >&2
  exit 1
fi

out=build/package
src=$out/quenda-stapelo-$version
rm -rf "$out"
mkdir -p "$src"
# What git would commit, including changes not yet committed; outside git, all but build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude=./build -cf - . | tar -xf - -C "$src"
fi

jobs=${JOBS:-$(nproc)}
# Space-separated, with no leading space for dpkg to warn about.
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs"
(cd "$src" && dpkg-buildpackage -us -uc -b)
ls "$out"/*.deb
