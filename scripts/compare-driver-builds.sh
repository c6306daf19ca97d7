#!/usr/bin/env bash
# Compares what two builds of the target driver write in the same sessions on the simulated board:
# a restructuring of RQ36Dll, rq36sim or rq36probe must leave every burn file, driver log, settings
# file, board request log and host output as it was.
#
#   scripts/compare-driver-builds.sh [--keep DIR] BUILD_A BUILD_B
#
# BUILD_A and BUILD_B are build trees (rq36driver/, driver/rq36probe); the tool chain that builds
# the programs (bin/, lib/, touchtool/) is BUILD_B's for both sides, so that only the driver
# differs (counter.c is built once). The sessions: counter.c (driver/tests/e2e) downloaded and debugged by rq36host on the
# USB board and on the SCSI-class board with both logs on; rq36probe's download, run, read, verify,
# readid and burn on the USB board; a touch-key design built, downloaded and read back by tkcore and
# debugged in its main loop by rq36host. Both sides run in one folder from copies of their driver
# at one path, with one clock (a preloaded time() and fstat()) and a runtime folder of their own
# (no LCD editor window of another session is seen). Normalised before comparing: the pointer
# values of the IDE link's trace (TargetDllMess.txt) and the names of temporary folders. Known to
# differ from run to run: the bank-0 registers in the touch-key program's IRAM at its stop (the
# program runs freely between the reset and the go). Prints every differing file and a summary;
# exit 0 all equal, 1 a difference, 2 usage or setup error.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
keep=
if [ "${1:-}" = --keep ]; then
    keep=$2
    shift 2
fi
[ $# -eq 2 ] || { sed -n '5p' "$0" >&2; exit 2; }
build_a="$(cd "$1" && pwd)" && build_b="$(cd "$2" && pwd)" || exit 2
for build in "$build_a" "$build_b"; do
    for f in rq36driver/RQ36Dll.so rq36driver/rq36host rq36driver/rq36sim driver/rq36probe; do
        [ -x "$build/$f" ] || { echo "compare-driver-builds: no $build/$f" >&2; exit 2; }
    done
done
for f in bin/tamsk bin/fennic touchtool/tkcore; do
    [ -x "$build_b/$f" ] || { echo "compare-driver-builds: no $build_b/$f" >&2; exit 2; }
done
if [ -n "$keep" ]; then
    rm -rf "$keep" && mkdir -p "$keep" && out="$(cd "$keep" && pwd)"
else
    out="$(mktemp -d "${TMPDIR:-/tmp}/compare-driver-XXXXXX")"
    trap 'rm -rf "$out"' EXIT
fi
# The stopped clock every program sees (scripts/fixed_time.c).
"${CC:-cc}" -shared -fPIC -O2 -o "$out/fixed_time.so" "$root/scripts/fixed_time.c" -ldl || exit 2

# Starts rq36sim of the side's driver on a socket of the folder; its pid in $sim.
start_sim() {
    local folder=$1 kind=$2
    RQ36_SIM_LOG="$folder/board.log" timeout 300 "$drv/rq36sim" --driver-dir "$drv" --chip RQ36F16 \
        --socket "$folder/sock" --kind "$kind" >"$folder/sim.out" 2>&1 &
    sim=$!
    for _ in $(seq 100); do [ -S "$folder/sock" ] && return 0; sleep 0.1; done
    echo "compare-driver-builds: rq36sim did not start" >&2
    return 1
}
stop_sim() {
    kill "$sim" 2>/dev/null
    wait "$sim" 2>/dev/null
    rm -f "$1/sock" "$1/sock.lock"
}
# Logs on for a project base.
logs_on() { printf '[Project Debug state]\r\nDBG_LOG = 1\r\nDBG_LOG_DRIVER = 1\r\n' >"$1_.tin"; }

run_side() {
    local side=$1 build=$2
    w="$out/work"
    drv="$out/driver"
    rm -rf "$w" "$drv" "$out/runtime"
    mkdir -p "$w" && mkdir -m 700 "$out/runtime"
    cp -a "$build/rq36driver" "$drv" && cp "$build/driver/rq36probe" "$drv/"
    (
        cd "$w" || exit 1
        export LD_PRELOAD="$out/fixed_time.so" ASAN_OPTIONS="verify_asan_link_order=0:${ASAN_OPTIONS:-}"
        export XDG_RUNTIME_DIR="$out/runtime" RQ36_UI=none
        unset RQ36_BOARD
        cp "$out/program/counter.hex" "$out/program/counter.M51" .
        local session=(init download init reset "read bump 4" "break bump" go "read counter 2" regs "step 3"
            "kill bump" "break finish" go "read counter 2" "read total 2" "kill finish" reset "read bump 4" uninit)
        # counter.c on the USB board (rq36host starts the board) and on the SCSI-class board.
        mkdir usb scsi probe tk
        cp counter.hex counter.M51 usb/ && logs_on usb/counter
        RQ36_SIM_LOG="$w/usb/board.log" timeout 300 "$drv/rq36host" --chip RQ36F16 --project "$w/usb/counter" \
            --sim "${session[@]}" >usb/host.out 2>&1
        echo "exit $?" >>usb/host.out
        cp counter.hex counter.M51 scsi/ && logs_on scsi/counter
        start_sim "$w/scsi" scsi || exit 1
        RQ36_BOARD="sim:$w/scsi/sock" timeout 300 "$drv/rq36host" --chip RQ36F16 --project "$w/scsi/counter" \
            "${session[@]}" >scsi/host.out 2>&1
        echo "exit $?" >>scsi/host.out
        stop_sim "$w/scsi"
        # rq36probe on the USB board.
        cp counter.hex probe/
        start_sim "$w/probe" hid || exit 1
        (
            cd probe || exit 1
            export RQ36_BOARD="sim:$w/probe/sock"
            for command in "download RQ36F16 counter.hex" "run RQ36F16 --break 0x0040" \
                "read RQ36F16 --out flash.bin" "verify RQ36F16 counter.hex" "readid RQ36F16" "burn RQ36F16 counter"; do
                # shellcheck disable=SC2086
                timeout 120 "$drv/rq36probe" --driver-dir "$drv" $command
                echo "exit $?"
            done
        ) >probe/probe.out 2>&1
        stop_sim "$w/probe"
        # A touch-key design through tkcore and the side's driver, then debugged in its main loop.
        local program="$w/palmora"
        cp -r "$build_b/touchtool" "$program" && cp -rn "$drv/." "$program/"
        export PALMORA_HOME="$program"
        cd tk || exit 1
        {
            "$program/tkcore" new "RQ36KA1100 28-SOP FTK" keys.jvtkpro
            "$program/tkcore" edit keys.jvtkpro --assign P0.0=TK --assign P0.1=TK --assign P0.2=TK
            mkdir keys keys-project
            timeout 300 "$program/tkcore" build keys.jvtkpro --out keys
            echo "build exit $?"
            "$program/tkcore" project keys.jvtkpro keys-project
        } >tk.out 2>&1
        RQ36_SIM_LOG="$w/tk/board.log" timeout 300 "$program/tkcore" download keys.jvtkpro --sim \
            --readback keys-flash.bin --answer T_DOWNLOAD_SUCCESS=no >download.out 2>&1
        echo "exit $?" >>download.out
        local line at
        line=$(grep -n 'P2 = keyState;' keys-project/main.c | cut -d: -f1)
        at=$("$root/scripts/map-line-address.sh" keys/touch.M51 MAIN "$line")
        logs_on keys/touch
        RQ36_SIM_LOG="$w/tk/debug-board.log" timeout 300 "$program/rq36host" --chip RQ36KA1100 \
            --project "$w/tk/keys/touch" --sim "lcd-view off" init download reset "break c:0x$at" go regs \
            "read keyState 1" "read i:0x0D 2" go "read keyState 1" uninit >debug.out 2>&1
        echo "exit $?" >>debug.out
        rm -rf "$program"
    ) || { echo "compare-driver-builds: side $side did not run" >&2; exit 2; }
    rm -rf "${out:?}/$side" && mv "$w" "$out/$side"
}

normalise() { sed -E 's/\*vp = [0-9A-F]+/*vp = PTR/g; s/_T[SC]_[A-Za-z0-9]{6}/_TMP_/g' "$1"; }

echo "compare-driver-builds: $build_a against $build_b"
# counter.c built once for both sides (code from 0040H: 0033H-003AH belong to the emulator).
mkdir -p "$out/program"
(
    cd "$out/program" && cp "$root/driver/tests/e2e/counter.c" . && export TAMSKLIB="$build_b/lib" &&
        "$build_b/bin/tamsk" counter.c DEBUG >/dev/null &&
        "$build_b/bin/fennic" counter.OBJ TO counter NOAMAKE "CODE(0040H-3BFFH)" >/dev/null &&
        srec_cat counter -aomf -o counter.hex -intel 2>/dev/null
) || { echo "compare-driver-builds: counter.c did not build" >&2; exit 2; }
run_side A "$build_a"
run_side B "$build_b"
files=0 differing=0
while IFS= read -r f; do
    files=$((files + 1))
    if [ ! -f "$out/A/$f" ] || [ ! -f "$out/B/$f" ]; then
        echo "differs: $f (only in $([ -f "$out/A/$f" ] && echo A || echo B))"
        differing=$((differing + 1))
    elif ! cmp -s <(normalise "$out/A/$f") <(normalise "$out/B/$f"); then
        echo "differs: $f"
        differing=$((differing + 1))
    fi
done < <( (cd "$out/A" && find . -type f; cd "$out/B" && find . -type f) | sed 's#^\./##' | sort -u)
echo "compare-driver-builds: $files files compared, $differing differ"
[ $differing -eq 0 ]
