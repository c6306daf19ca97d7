#!/usr/bin/env bash
# Downloads the same full image (every address the code-range check allows, 0 to the chip's code
# end) of RQ36F16 and RQ36F64 into rq36sim twice: through rq36probe, which drives the driver's core
# directly, and through rq36host, which loads RQ36Dll.so as an IDE does (init, then the erase and
# download items with the image given through the host callback). It prints, per chip and last in
# total, the reports the simulated board counted on the host's road divided by those on the
# probe's. Goal: <= 1.10 (the host interface adds no traffic of its own).
# Usage: scripts/bench-driver.sh [BUILD]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
probe=$build/driver/rq36probe
sim=$build/driver/rq36sim
host=$build/rq36driver/rq36host
driver=$(realpath data/driver)
[ -x "$probe" ] && [ -x "$sim" ] && [ -x "$host" ] ||
    { echo "no rq36probe/rq36sim/rq36host in $build (build it or pass BUILD)" >&2; exit 1; }

source scripts/bench-board.sh

goal=1.10
total_probe=0
total_host=0
for chip in RQ36F16 RQ36F64; do
    end=$("$probe" --driver-dir "$driver" chip "$chip" | awk '$1 == "unCodeEndAddr" { print $3 }')
    write_image "$end" "$work/$chip.hex"

    start_sim "$chip" "probe-$chip"
    "$probe" --driver-dir "$driver" download "$chip" "$work/$chip.hex" > "$work/probe-$chip.log" 2>&1 ||
        { echo "rq36probe download of $chip failed:" >&2; cat "$work/probe-$chip.log" >&2; exit 1; }
    stop_sim
    by_probe=$(sim_reports "probe-$chip")

    start_sim "$chip" "host-$chip"
    "$host" --chip "$chip" --project "$work/$chip" init download uninit > "$work/host-$chip.log" 2>&1 ||
        { echo "rq36host download of $chip failed:" >&2; cat "$work/host-$chip.log" >&2; exit 1; }
    stop_sim
    by_host=$(sim_reports "host-$chip")

    [ -n "$by_probe" ] && [ -n "$by_host" ] || { echo "the simulated board gave no report count" >&2; exit 1; }
    ratio=$(awk -v h="$by_host" -v p="$by_probe" 'BEGIN { printf "%.3f", h / p }')
    echo "$chip reports: host=$by_host probe=$by_probe ratio=$ratio"
    awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }' || echo "$chip: GOAL MISSED ($ratio > $goal)"
    total_probe=$((total_probe + by_probe))
    total_host=$((total_host + by_host))
done
echo "total reports: host=$total_host probe=$total_probe ratio=$(awk -v h="$total_host" -v p="$total_probe" 'BEGIN { printf "%.3f", h / p }')"
