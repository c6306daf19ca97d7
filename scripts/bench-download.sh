#!/usr/bin/env bash
# Downloads a full image (every address the code-range check allows, 0 to the chip's code end) of
# RQ36F16 and RQ36F64 through rq36probe into rq36sim on the USB board, and compares the reports the
# download moved with the minimum its steps need: 2 x ceil((code end + 1) / 64) for the erase
# written and read back, plus 2 x ceil(n / 64) per range of n bytes for program and verify. Each
# report is one round trip. For reference it measures the simulated board's own limit: raw command
# reports through the same transport, given as the kbit/s the minimum reports would reach at that
# rate. Goals: ratio <= 1.20 for RQ36F16 (the fixed exchanges weigh on 16 KB), <= 1.05 for RQ36F64.
# Usage: scripts/bench-download.sh [BUILD]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
probe=$build/driver/rq36probe
sim=$build/driver/rq36sim
driver=$(realpath data/driver)
[ -x "$probe" ] && [ -x "$sim" ] || { echo "no rq36probe/rq36sim in $build/driver (build it or pass BUILD)" >&2; exit 1; }

source scripts/bench-board.sh

raw_reports=4000
worst=0
for chip in RQ36F16 RQ36F64; do
    end=$("$probe" --driver-dir "$driver" chip "$chip" | awk '$1 == "unCodeEndAddr" { print $3 }')
    write_image "$end" "$work/$chip.hex"
    start_sim "$chip"
    # The limit first, while the board's CPU core is not running the downloaded image.
    raw=$("$probe" --driver-dir "$driver" rawreports "$raw_reports")
    raw_seconds=$(sed 's/.*seconds=\([0-9.]*\).*/\1/' <<< "$raw")
    stats=$("$probe" --driver-dir "$driver" download "$chip" "$work/$chip.hex" --stats | grep '^reports=')
    reports=$(sed 's/.*reports=\([0-9]*\).*/\1/' <<< "$stats")
    minimum=$(sed 's/.*minimum=\([0-9]*\).*/\1/' <<< "$stats")
    bytes=$(sed 's/.*bytes=\([0-9]*\).*/\1/' <<< "$stats")
    seconds=$(sed 's/.*seconds=\([0-9.]*\).*/\1/' <<< "$stats")
    stop_sim
    read -r ratio kbps limit < <(awk -v r="$reports" -v m="$minimum" -v b="$bytes" -v s="$seconds" \
        -v n="$raw_reports" -v rs="$raw_seconds" 'BEGIN {
            rate = n / (rs > 0 ? rs : 1e-9)
            printf "%.3f %.1f %.1f\n", r / m, b * 8 / 1000 / s, b * 8 / 1000 / (m / rate) }')
    echo "$chip reports=$reports minimum=$minimum ratio=$ratio kbps=$kbps limit=$limit"
    goal=1.05
    [ "$chip" = RQ36F16 ] && goal=1.20
    awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }' || echo "$chip: GOAL MISSED ($ratio > $goal)"
    worst=$(awk -v a="$worst" -v b="$ratio" 'BEGIN { print (b > a ? b : a) }')
done
echo "round trips: $worst x minimum (worst chip)"
