#!/usr/bin/env bash
# A touch-key design of each shipped chip type built by tkcore, then debugged from rq36host on the
# simulated board: the program is downloaded through RQ36Dll.so, runs from reset and stops at the
# breakpoint on main.c's line that puts the key state on the output port (the address of that line
# in the build's map) each time round the main loop, with the stack of a program that went through
# its start-up and called main.
# Usage: tkcore_debug_loop.sh PROGRAM-FOLDER DRIVER-FOLDER
set -euo pipefail
map_line="$(cd "$(dirname "$0")/../../scripts" && pwd)/map-line-address.sh"
source "$(dirname "$0")/installed_copy.sh" "$1" "$2"
export RQ36_UI=none
tk="$work/program/tkcore"
cd "$work"

for type in "RQ36KA1100 28-SOP FTK" "RQ36K1139 20-SOP STK"; do
  chip="${type%% *}" sln="${type%% *}.jvtkpro"
  "$tk" new "$type" "$sln"
  "$tk" edit "$sln" --assign P0.0=TK --assign P0.1=TK --assign P0.2=TK
  out="out-$chip" project="project-$chip"
  mkdir "$out" "$project"
  "$tk" build "$sln" --out "$out" > build.txt 2>&1 || { cat build.txt; exit 1; }
  "$tk" project "$sln" "$project"

  # The loop's line in the exported sources and its address in the map.
  line=$(grep -nE '^ *P[0-9] = keyState;' "$project/main.c" | cut -d: -f1)
  at=$("$map_line" "$out/touch.M51" MAIN "$line")
  stop=$(printf 'STOP 0x%04X' "0x$at")

  # With the LCD view on, a go resumes after each breakpoint until the LCD editor holds it: the
  # view is off in this project so that the breakpoints stop the run.
  printf '[Project LCD state]\r\nLCD_VIEW=0\r\n' > "$out/touch_.tin"
  timeout 120 "$work/program/rq36host" --chip "$chip" --project "$work/$out/touch" --sim \
    init download reset "break c:0x$at" go regs "read keyState 1" go uninit > host.txt 2> host-err.txt ||
    { cat host.txt host-err.txt; exit 1; }

  # Start-up sets SP to 0x0B below the one-byte stack at 0x0C and calls main (SP 0x0D); no key
  # reads above its threshold on the idle board, so keyState (D:0x0B) stays 0.
  fail=0
  for expected in "RESULT download 0" "RESULT reset 0" "RESULT break 0" "REG sp 0x0d" "MEM d:0x000B 00" \
                  "RESULT uninit 0"; do
    grep -qxF -- "$expected" host.txt || { echo "$chip: missing: $expected"; fail=1; }
  done
  [ "$(grep -cxF -- "$stop" host.txt)" -eq 2 ] ||
    { echo "$chip: not stopped twice at main.c line $line: $stop"; fail=1; }
  if [ $fail -ne 0 ]; then
    cat host.txt host-err.txt
    exit 1
  fi
  echo "$chip: rq36host stopped twice in the main loop at main.c line $line (0x$at)"
done
