#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The random event sequences of the test suite, run for much longer: SEEDS seeds of EVENTS events
# each, spread over JOBS processes, on an optimised build in build/soak that keeps the debug
# checks (the board's range check and the standard library's assertions). Prints every break
# with its seed and the shortest failing sequence found, then the events run and the breaks found.
# Usage: bench/soak.sh [FIRST_SEED [SEEDS [EVENTS [JOBS]]]]
#   defaults: a seed from the clock, 2000 seeds of 20000 events, 4 processes. A seed ends early
#   when it sends a close request or chooses Quit (about once in 7000 events), so that makes
#   some 13 million events.
# A break replays with:
#   QUENDA_SEQUENCE_SEED=S QUENDA_SEQUENCE_EVENTS=E build/soak/tests/sequence/sequence_tests
# Exits 0 when no rule broke, 1 otherwise.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

first="${1:-$(date +%s)}"
seeds="${2:-2000}"
events="${3:-20000}"
jobs="${4:-4}"

# No NDEBUG: a read off the board must stop the soak as it stops the tests.
cmake -S "$root" -B "$root/build/soak" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -D_GLIBCXX_ASSERTIONS" -DQUENDA_BUILD_GUI=OFF >/dev/null
cmake --build "$root/build/soak" -j "$jobs" --target sequence_soak sequence_tests >/dev/null
soak="$root/build/soak/tests/sequence/sequence_soak"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "soak: seeds $first to $((first + seeds - 1)), $events events each, $jobs processes"
started=$(date +%s)
pids=()
for ((job = 0; job < jobs; ++job)); do
  # Seeds are dealt out in blocks, the first blocks one seed larger when they do not divide.
  count=$((seeds / jobs + (job < seeds % jobs ? 1 : 0)))
  start=$((first + job * (seeds / jobs) + (job < seeds % jobs ? job : seeds % jobs)))
  [ "$count" -gt 0 ] || continue
  "$soak" "$start" "$count" "$events" >"$out/$job.txt" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

grep -hv '^events ' "$out"/*.txt || true
# Each process ends with "events N seeds S breaks B games G game_overs O rows R most_rows M
# closes C closes_inside I".
awk '/^events / { e += $2; s += $4; b += $6; g += $8; o += $10; r += $12; if ($14 > m) m = $14; c += $16; i += $18 }
     END { printf "soak: events run %d, breaks found %d (seeds %d; games %d, game overs %d, rows removed %d, most rows in one game %d; ended by a close request or Quit %d, of them from inside a box or the dialog %d)\n", e, b, s, g, o, r, m, c, i }' "$out"/*.txt
echo "soak: $(( $(date +%s) - started )) s"
exit "$status"
