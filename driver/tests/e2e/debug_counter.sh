#!/bin/bash
# A C program built by tamsk (DEBUG) and fennic, converted by srec_cat, downloaded through
# RQ36Dll.so into rq36sim and debugged from rq36host: it stops at bump's map address with R7 0 and
# counter 0, steps, and at finish shows counter 5 and total 1+2+3+4+5 = 15. Code reads show the
# program's bytes at bump before the breakpoints and again after a reset once they are cleared
# (a page-rewrite chip reads them from its flash then).
# Usage: debug_counter.sh TAMSK FENNIC TAMSKLIB DRIVER_FOLDER SOURCE [CHIP]
set -u
TAMSK=$1 FENNIC=$2 LIBDIR=$3 DRIVER=$4 SOURCE=$5 CHIP=${6:-RQ36F16}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
cp "$SOURCE" counter.c
export TAMSKLIB=$LIBDIR
# Headless: with a window system (QT_QPA_PLATFORM, DISPLAY) the driver's notices would be modal
# dialogs that nobody answers.
export RQ36_UI=none
"$TAMSK" counter.c DEBUG >tamsk.out 2>&1 || { cat tamsk.out; exit 1; }
# Code from 0040H: the debug vector at 0033H-003AH belongs to the emulator.
"$FENNIC" counter.OBJ TO counter NOAMAKE "CODE(0040H-3BFFH)" >fennic.out 2>&1 || { cat fennic.out; exit 1; }
srec_cat counter -aomf -o counter.hex -intel 2>/dev/null || exit 1
bump=$(tr -d "\r" <counter.M51 | awk '$3 == "_BUMP" && $2 == "PUBLIC" {print $1}' | sed 's/^C:0*\([0-9A-F]*\)H$/\1/')
finish=$(tr -d "\r" <counter.M51 | awk '$3 == "FINISH" && $2 == "PUBLIC" {print $1}' | sed 's/^C:0*\([0-9A-F]*\)H$/\1/')
[ -n "$bump" ] && [ -n "$finish" ] || { echo "no bump or finish in the map"; exit 1; }
# bump's first four bytes as the HEX file holds them.
bumpBytes=$(srec_cat counter.hex -intel -crop "0x$bump" "$((0x$bump + 4))" -offset "-0x$bump" -o - -binary |
    od -An -tx1 | tr a-f A-F | xargs)

timeout -k 10 300 "$DRIVER/rq36host" --driver "$DRIVER/RQ36Dll.so" --chip "$CHIP" --project "$WORK/counter" --sim \
    init download init reset "read bump 4" "break bump" go "read counter 2" regs "step 3" "kill bump" \
    "break finish" go "read counter 2" "read total 2" "kill finish" reset "read bump 4" uninit >out.txt 2>err.txt
rc=$?
fail=0
expect() {
    if ! grep -qxF -- "$1" out.txt; then
        echo "missing line: $1"
        fail=1
    fi
}
expect "PROGRESS 100"
expect "TEXT Flash Write Done: 113 bytes programmed."
expect "TEXT Flash Verify Done: 113 bytes verified."
expect "RESULT download 0"
expect "RESULT init 0"
expect "RESULT reset 0"
expect "$(printf 'STOP 0x%04X' 0x$bump)"
expect "REG r7 0x00"
expect "MEM d:0x0008 00 00"
expect "RESULT step 0"
expect "RESULT kill 1"
expect "$(printf 'STOP 0x%04X' 0x$finish)"
expect "MEM d:0x0008 00 05"
expect "MEM d:0x000A 00 0F"
expect "RESULT kill 1"
bumpLine=$(printf 'MEM c:0x%04X %s' "0x$bump" "$bumpBytes")
if [ "$(grep -cxF -- "$bumpLine" out.txt)" -ne 2 ]; then
    echo "not twice: $bumpLine"
    fail=1
fi
expect "RESULT uninit 0"
[ $rc -eq 0 ] || { echo "rq36host exit $rc"; fail=1; }
if [ $fail -ne 0 ]; then
    cat out.txt err.txt
    exit 1
fi
