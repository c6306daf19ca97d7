# Shared by the benchmarks of the simulated board (bench-download.sh, bench-driver.sh): a scratch
# folder, an image of random bytes over a chip's whole code range, and rq36sim started for a chip.
# Source it after "set -euo pipefail" with $sim (rq36sim) and $driver (the driver folder) set.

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

# Starts rq36sim for the chip (a run named NAME, by default the chip) on a socket of the scratch
# folder, its output in sim-NAME.out, and waits up to 10 s for its "ready".
start_sim() {
    local name=${2:-$1}
    local socket=$work/board-$name out=$work/sim-$name.out
    "$sim" --driver-dir "$driver" --chip "$1" --socket "$socket" --kind hid > "$out" 2>&1 &
    sim_pid=$!
    for _ in $(seq 100); do
        grep -qx ready "$out" && break
        sleep 0.1
    done
    grep -qx ready "$out" || { echo "rq36sim for $1 did not start: $(cat "$out")" >&2; exit 1; }
    export RQ36_BOARD=sim:$socket
}

# The reports the simulated board of run NAME counted, once stop_sim has ended it.
sim_reports() { sed -n 's/^reports=\([0-9]*\)$/\1/p' "$work/sim-$1.out"; }
