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

work=$(mktemp -d)
sim_pid=
stop_sim() {
    if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
    sim_pid=
}
trap 'stop_sim; rm -rf "$work"' EXIT

# The addresses the project's code-range check refuses (its 33h-3Ah rule).
hole_first=0x33
hole_last=0x3A

# Writes an Intel HEX file of random bytes at every address 0..END outside the hole.
write_image() {
    python3 - "$1" "$2" "$hole_first" "$hole_last" <<'PY'
import random, sys
end, path = int(sys.argv[1], 0), sys.argv[2]
first, last = int(sys.argv[3], 0), int(sys.argv[4], 0)
rng = random.Random(36)
lines = []
for start, stop in ((0, first), (last + 1, end + 1)):
    for a in range(start, stop, 16):
        rec = [min(16, stop - a), (a >> 8) & 0xFF, a & 0xFF, 0]
        rec += [rng.randrange(256) for _ in range(rec[0])]
        lines.append(":" + "".join("%02X" % b for b in rec) + "%02X" % (-sum(rec) & 0xFF))
lines.append(":00000001FF")
open(path, "w").write("\n".join(lines) + "\n")
PY
}

# Starts rq36sim for the chip on a socket of the scratch folder and waits for its "ready".
start_sim() {
    local socket=$work/board-$1
    mkfifo "$work/ready-$1"
    "$sim" --driver-dir "$driver" --chip "$1" --socket "$socket" --kind hid > "$work/ready-$1" 2>&1 &
    sim_pid=$!
    local line
    read -r line < "$work/ready-$1" || true
    [ "$line" = ready ] || { echo "rq36sim for $1 did not start: $line" >&2; exit 1; }
    export RQ36_BOARD=sim:$socket
}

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
