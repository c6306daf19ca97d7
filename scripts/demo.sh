#!/usr/bin/env bash
# Builds the tool chain (Release, build/release: bin/, inc/, lib/) and shows it at work: the
# compiler on an example with its generated code, then an example program compiled, linked,
# converted to Intel HEX and run in the s51 simulator, with the linker's memory map and what the
# program printed, then the same program downloaded and debugged on the simulated board, and a
# touch-key design built, downloaded through the driver, read back and debugged in its main loop.
# The README's quick start goes on from here. A step that fails ends the demo with a line "FAILED:"
# naming it; every run of a simulated board, a host or a download has its own time limit, so a
# step that hangs fails too.
# Usage: scripts/demo.sh [--build DIR]   (--build: the tool chain already built in DIR, e.g. CI's
# build/test; neither the dependencies nor the Release build are then made)
# The Release build runs CMAKE_BUILD_PARALLEL_LEVEL jobs at once when it is set, else one per core
# (about 18 minutes on two cores).
set -euo pipefail
trap 'echo "FAILED: scripts/demo.sh line $LINENO: $BASH_COMMAND" >&2' ERR
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# --build DIR, taken before the demo moves to the source tree's root.
BUILD=build/release
case "${1:-}" in
--build)
    [ $# -eq 2 ] && [ -d "$2" ] || fail "usage: scripts/demo.sh [--build DIR] (DIR: a folder the tool chain is built in)"
    BUILD=$(cd "$2" && pwd)
    ;;
"") ;;
*) fail "usage: scripts/demo.sh [--build DIR]" ;;
esac
cd "$(dirname "$0")/.."
ROOT=$PWD
# Time limits (seconds) of the runs that use a board: the simulated board itself, a probe command,
# a host session, a tkcore build or download.
SIM_LIMIT=600
PROBE_LIMIT=120
HOST_LIMIT=180
TKCORE_LIMIT=300

if [ $# -eq 0 ]; then
    scripts/install-deps.sh
    echo "== building the tool chain in $BUILD (the log: $BUILD/build.log)"
    mkdir -p "$BUILD"
    if ! { cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOOLCHAIN_TESTS=OFF &&
        cmake --build "$BUILD" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; } >"$BUILD/build.log" 2>&1; then
        tail -n 40 "$BUILD/build.log"
        exit 1
    fi
fi
BUILD_DIR=$(cd "$BUILD" && pwd)
BIN="$BUILD_DIR/bin"
echo "   $(ls "$BIN" | tr '\n' ' ')in $BUILD/bin; the headers in $BUILD/inc, the libraries in $BUILD/lib"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp examples/blink.c examples/blink_config.h examples/fibonacci.c "$WORK/"
cd "$WORK"

# Lines FROM (a pattern) up to the line before UNTIL (a pattern) of FILE.
excerpt() { awk -v from="$1" -v until="$2" '$0 ~ from { on = 1 } on && $0 ~ until && !($0 ~ from) { exit } on' "$3"; }

echo
echo "== tamsk blink.c CODE          (an LED blinker; its #pragma sets SMALL and OPTIMIZE(9, SPEED))"
status=0
"$BIN/tamsk" blink.c CODE || status=$?
echo "   exit code $status; tamsk wrote blink.OBJ (OMF-51) and the listing blink.LST"
echo
echo "== blink.LST: the code generated for main"
excerpt 'FUNCTION main \(BEGIN\)' 'FUNCTION main \(END\)' blink.LST
echo
echo "== blink.LST: the module information"
excerpt '^MODULE INFORMATION' '^END OF MODULE' blink.LST

echo
echo "== an example program on the whole road: compile, link, convert, run"
echo "== tamsk fibonacci.c"
"$BIN/tamsk" fibonacci.c
echo "== fennic fibonacci.OBJ TO fibonacci   (the run-time library from $BUILD/lib)"
"$BIN/fennic" fibonacci.OBJ TO fibonacci
echo "== jvHexo fibonacci"
"$BIN/jvHexo" fibonacci
echo
echo "== fibonacci.M51: the modules linked and where their segments lie"
excerpt "^INPUT MODULES INCLUDED" "^OVERLAY MAP" fibonacci.M51
echo "== fibonacci.hex (Intel HEX, $(wc -l <fibonacci.hex) records): the first three"
head -n 3 fibonacci.hex
echo
# The program sends its text through the serial port, which s51 writes to a file, and stops the
# simulator by writing 's' to XDATA 0FFFFH (the simulator's interface). s51 also quits when its
# console input ends: it reads a pipe that it holds open for writing itself (README.md).
echo "== s51 -t 8052 -S in=/dev/null,out=fibonacci.out -I 'if=xram[0xffff]' -G fibonacci.hex <> <(:)"
timeout 30 s51 -t 8052 -S "in=/dev/null,out=fibonacci.out" -I "if=xram[0xffff]" -G fibonacci.hex \
    <> <(:) >/dev/null 2>&1 || echo "   s51 ended with status $?"
echo "== what fibonacci printed in the simulator"
cat fibonacci.out

# The same HEX file on the target driver's road: rq36sim plays the USB emulator/writer board of an
# RQ36F16 on a private socket; rq36probe downloads the program (the run-time's code at 33h-3Ah is
# allowed by the project setting) and runs it to a breakpoint at main.
main_at=$(tr -d '\r' < fibonacci.M51 | awk '$1 == "CODE" && $NF == "?PR?MAIN?FIBONACCI" { sub(/H$/, "", $2); print "0x" $2 }')
mkfifo -m 600 sim-output
timeout "$SIM_LIMIT" "$BUILD_DIR/driver/rq36sim" --driver-dir "$ROOT/data/driver" --chip RQ36F16 --socket "$WORK/board" > sim-output 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$WORK"' EXIT
exec 4< sim-output
read -r ready <&4
echo
echo "== rq36sim --chip RQ36F16: $ready"
export RQ36_BOARD=sim:$WORK/board
echo "== rq36probe --set SKIP_33TO3A_CHECK=1 download RQ36F16 fibonacci.hex"
timeout "$PROBE_LIMIT" "$BUILD_DIR/driver/rq36probe" --driver-dir "$ROOT/data/driver" --set SKIP_33TO3A_CHECK=1 download RQ36F16 fibonacci.hex
echo "== rq36probe run RQ36F16 --break $main_at   (main)"
timeout "$PROBE_LIMIT" "$BUILD_DIR/driver/rq36probe" --driver-dir "$ROOT/data/driver" run RQ36F16 --break "$main_at"
kill "$sim_pid"
wait "$sim_pid" || true
echo "== rq36sim ended: $(cat <&4)"
exec 4<&-

# The IDE's road: rq36host loads RQ36Dll.so from the assembled driver folder, starts rq36sim itself
# (--sim), downloads a program built with debug information and debugs it by the names of its map.
DRIVER="$BUILD_DIR/rq36driver"
# The demo runs unattended: the driver's notices go to the output, not to dialogs on a desktop.
export RQ36_UI=none
cp "$ROOT/driver/tests/e2e/counter.c" .
echo
echo "== counter.c: main adds bump(i) for i = 0..4 to total, then calls finish()"
"$BIN/tamsk" counter.c DEBUG >/dev/null
"$BIN/fennic" counter.OBJ TO counter NOAMAKE "CODE(0040H-3BFFH)" >/dev/null
"$BIN/jvHexo" counter >/dev/null
echo "== rq36host --chip RQ36F16 --project counter --sim init download init reset \\"
echo "       'break bump' go 'read counter 2' 'step 3' 'kill bump' 'break finish' go \\"
echo "       'read counter 2' 'read total 2' uninit"
timeout "$HOST_LIMIT" "$DRIVER/rq36host" --chip RQ36F16 --project "$WORK/counter" --sim init download init reset \
    "break bump" go "read counter 2" "step 3" "kill bump" "break finish" go "read counter 2" \
    "read total 2" uninit >counter-debug.txt 2>&1 || { cat counter-debug.txt; fail "rq36host on counter.c"; }
grep -v '^PROGRESS' counter-debug.txt

# The touch-key tool's road: tkcore makes a design of the touch-key chip RQ36KA1100 from the
# shipped chip database, builds it with the tool chain of its chip archive, downloads it through
# RQ36Dll.so into rq36sim (--sim) and reads the flash back through the driver.
PROGRAM="$WORK/palmora"
cp -r "$BUILD_DIR/touchtool" "$PROGRAM"
cp -rn "$DRIVER/." "$PROGRAM/"
unset RQ36_BOARD
export PALMORA_HOME="$PROGRAM"
echo
echo "== tkcore new 'RQ36KA1100 28-SOP FTK' keys.jvtkpro; tkcore edit keys.jvtkpro --assign P0.0=TK ..."
"$PROGRAM/tkcore" new "RQ36KA1100 28-SOP FTK" keys.jvtkpro
"$PROGRAM/tkcore" edit keys.jvtkpro --assign P0.0=TK --assign P0.1=TK --assign P0.2=TK
"$PROGRAM/tkcore" check keys.jvtkpro
mkdir keys
echo "== tkcore build keys.jvtkpro --out keys"
timeout "$TKCORE_LIMIT" "$PROGRAM/tkcore" build keys.jvtkpro --out keys > keys-build.txt 2>&1 || { cat keys-build.txt; fail "tkcore build"; }
echo "   $(ls keys | tr '\n' ' ')($(grep -c '^:' keys/touch.hex) HEX records)"
echo "== tkcore download keys.jvtkpro --sim --readback keys-flash.bin"
timeout "$TKCORE_LIMIT" "$PROGRAM/tkcore" download keys.jvtkpro --sim --readback keys-flash.bin --answer T_DOWNLOAD_SUCCESS=no \
    >keys-download.txt 2>&1 || { cat keys-download.txt; fail "tkcore download"; }
grep -E 'Flash (Write|Verify) Done|download successfully' keys-download.txt
# 0x33-0x3A belong to the emulator: the driver keeps its own bytes there.
srec_cmp keys/touch.hex -intel -exclude 0x33 0x3B keys-flash.bin -binary -crop -within keys/touch.hex -intel \
    -exclude 0x33 0x3B || fail "the flash read back differs from keys/touch.hex"
echo "== keys-flash.bin: $(stat -c %s keys-flash.bin) bytes read back through ReadROM: the HEX file's bytes"

# The touch-key program in the IDE's debugger: rq36host starts its own simulated board, downloads
# the build's HEX file through RQ36Dll.so, runs the program from reset and stops at the line of
# main's loop that puts the key state on port 2 (its address from the build's map), twice: the
# firmware goes round its main loop. The chip has LCD RAM, and a new project shows it while
# debugging: a go would resume after each breakpoint for the LCD editor. "lcd-view off" (the LCD
# page's "show LCD in debug") lets the breakpoints end the go.
mkdir keys-project
"$PROGRAM/tkcore" project keys.jvtkpro keys-project
line=$(grep -n 'P2 = keyState;' keys-project/main.c | cut -d: -f1)
at=$("$ROOT/scripts/map-line-address.sh" keys/touch.M51 MAIN "$line")
echo
echo "== keys-project/main.c (tkcore project): main and its loop; line $line is at C:0x$at in keys/touch.M51"
awk '/^void main/, /^}/ { printf "%5d  %s\n", NR, $0 }' keys-project/main.c
echo "== rq36host --chip RQ36KA1100 --project keys/touch --sim 'lcd-view off' init download reset \\"
echo "       'break c:0x$at' go regs 'read keyState 1' 'read i:0x0D 2' go 'read keyState 1' uninit"
status=0
timeout "$HOST_LIMIT" "$PROGRAM/rq36host" --chip RQ36KA1100 --project "$WORK/keys/touch" --sim "lcd-view off" init \
    download reset "break c:0x$at" go regs "read keyState 1" "read i:0x0D 2" go "read keyState 1" uninit \
    >keys-debug.txt 2>&1 || status=$?
grep -v '^PROGRESS' keys-debug.txt
stop=$(printf 'STOP 0x%04X' "0x$at")
[ $status -eq 0 ] && [ "$(grep -cxF "$stop" keys-debug.txt)" -eq 2 ] ||
    fail "rq36host (exit $status) did not stop twice at main.c line $line"
echo "== stopped twice at main.c line $line: keyState (D:0x0C) is what the loop puts on P2; i:0x0D holds"
echo "   main's return address into the start-up code"
echo
echo "Next: the README's quick start (a program of your own), docs/compiler.md and docs/linker.md."
