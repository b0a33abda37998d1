#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release preset, runs the benchmarks with repetitions and prints the two ratios that
# the drawing is held to, from the medians of one run:
#   a full RedrawBoard within 2x the plain pixel-loop floor;
#   a fall tick that moves the piece under 4% of a full RedrawBoard.
# Usage: bench/ratios.sh [extra quenda_bench arguments]
# Exits 0 when both targets are met, 1 when one is missed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Only the benchmark target and what it links, so that a half-finished front end elsewhere in the
# tree does not stop the measurement.
cmake --preset release >/dev/null
cmake --build --preset release -j --target quenda_bench >/dev/null

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
build/release/bench/quenda_bench --benchmark_format=json --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$json" --benchmark_out_format=json \
  "$@" >/dev/null

python3 - "$json" <<'EOF'
import json
import sys

with open(sys.argv[1]) as f:
    report = json.load(f)

medians = {}
for b in report["benchmarks"]:
    if b.get("aggregate_name") == "median":
        unit = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        medians[b["run_name"]] = b["real_time"] * unit

print("median ns per op (5 repetitions)")
for name, ns in medians.items():
    print(f"  {name:40s} {ns:12.1f}")

redraw = medians["BM_RedrawFullBoard"]
checks = [
    ("RedrawBoard / floor", redraw / medians["BM_RedrawFullBoardFloor"], 2.0, "x"),
    ("moving fall tick / RedrawBoard", medians["BM_FallTickMovesPiece"] / redraw, 0.04, "%"),
]
ok = True
print()
for label, ratio, target, style in checks:
    met = ratio <= target if style == "x" else ratio < target
    ok = ok and met
    if style == "x":
        shown, wanted = f"{ratio:.2f}x", f"<= {target:.0f}x"
    else:
        shown, wanted = f"{ratio * 100:.2f}%", f"< {target * 100:.0f}%"
    print(f"  {label:32s} {shown:>9s}  target {wanted:6s} {'met' if met else 'MISSED'}")
sys.exit(0 if ok else 1)
EOF
