#!/usr/bin/env bash
# A touch-key design of the RQ36KA1100 built by tkcore, then debugged from rq36host on the simulated
# board: the program is downloaded through RQ36Dll.so, runs from reset and stops at the breakpoint
# on main.c's `P2 = keyState;` (the address of that line in the build's map) each time round the
# main loop, with the stack of a program that went through its start-up and called main.
# Usage: tkcore_debug_loop.sh PROGRAM-FOLDER DRIVER-FOLDER
set -euo pipefail
source "$(dirname "$0")/installed_copy.sh" "$1" "$2"
export RQ36_UI=none
tk="$work/program/tkcore"
cd "$work"

"$tk" new "RQ36KA1100 28-SOP FTK" keys.jvtkpro
"$tk" edit keys.jvtkpro --assign P0.0=TK --assign P0.1=TK --assign P0.2=TK
mkdir out project
"$tk" build keys.jvtkpro --out out > build.txt 2>&1 || { cat build.txt; exit 1; }
"$tk" project keys.jvtkpro project

# The loop's line in the exported sources and its address in the map.
line=$(grep -n 'P2 = keyState;' project/main.c | cut -d: -f1)
at=$("$(dirname "$0")/../../scripts/map-line-address.sh" out/touch.M51 MAIN "$line")
stop=$(printf 'STOP 0x%04X' "0x$at")

# Debugging runs with the on-chip CRC16 off (configuration byte 1 bit 6 clear): with it on, the
# session's start writes zeros over the CRC range of the page-select flash, which the download
# cannot program again without an erase.
printf '[Project Data state]\r\nSYSCFG = 00 83 00\r\n' > out/touch_.tin
timeout 120 "$work/program/rq36host" --chip RQ36KA1100 --project "$work/out/touch" --sim \
  init download reset "break c:0x$at" go regs "read keyState 1" go uninit > host.txt 2> host-err.txt ||
  { cat host.txt host-err.txt; exit 1; }

# Start-up sets SP to 0x0C below the one-byte stack at 0x0D and calls main (SP 0x0E); no key
# reads above its threshold on the idle board, so keyState (D:0x0C) stays 0.
fail=0
for expected in "RESULT download 0" "RESULT reset 0" "RESULT break 0" "REG sp 0x0e" "MEM d:0x000C 00" \
                "RESULT uninit 0"; do
  grep -qxF -- "$expected" host.txt || { echo "missing: $expected"; fail=1; }
done
[ "$(grep -cxF -- "$stop" host.txt)" -eq 2 ] || { echo "not stopped twice at main.c line $line: $stop"; fail=1; }
if [ $fail -ne 0 ]; then
  cat host.txt host-err.txt
  exit 1
fi
echo "rq36host stopped twice in the touch-key main loop at main.c line $line (0x$at)"
