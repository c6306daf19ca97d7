#!/usr/bin/env bash
# tkcore download through RQ36Dll.so into an rq36sim that loses bits of a byte on every write of it:
# a configuration byte (--inject config-clear:MASK@N), a byte of the emulator's marker at 0033H + N
# (marker-clear) or an on-chip CRC16 byte (crc-clear, N 0 at 4018H, 1 at 4019H). A lost bit that is
# 1 in the byte the download writes fails the download, a bit that is 0 anyway changes nothing. The
# touch-key design's word on RQ36KA1100 is 00 C3 (byte 1: the MOVC lock, protection and ICE mode bits
# 80, 40 and the two low bits). The marker is 32 32 32 32 32 00 00 00. The on-chip CRC16 is on, but
# this download (the tool's, of the code image: no emulator image, no CRC16 bytes) leaves the CRC16
# bytes alone, so a lost CRC16 bit changes nothing here; a debugging session's download writes and
# checks them (rq36host_e2e).
set -euo pipefail
source "$(dirname "$0")/installed_copy.sh" "$1" "$2"
export RQ36_UI=none
tk="$work/program/tkcore"
cd "$work"

"$tk" new "RQ36KA1100 28-SOP FTK" design.jvtkpro
"$tk" edit design.jvtkpro --assign P0.0=TK --assign P0.1=TK
mkdir out
"$tk" build design.jvtkpro --out out > build.txt 2>&1 || { cat build.txt; exit 1; }

cases=("config-clear:80@1 fail" "config-clear:01@1 fail" "config-clear:3C@1 pass" "config-clear:FF pass"
  "marker-clear:10@4 fail" "marker-clear:02 fail" "marker-clear:FF@6 pass" "crc-clear:FF pass")
for case in "${cases[@]}"; do
  read -r fault expect <<<"$case"
  socket="$work/board"
  "$work/program/rq36sim" --driver-dir "$work/program" --chip RQ36KA1100 --socket "$socket" \
    --inject "$fault" > sim.txt 2>&1 &
  sim=$!
  for _ in $(seq 100); do grep -q '^ready$' sim.txt && break; sleep 0.1; done
  grep -q '^ready$' sim.txt || { echo "$fault: rq36sim did not start"; cat sim.txt; exit 1; }
  status=0
  RQ36_BOARD="sim:$socket" "$tk" download design.jvtkpro --answer T_DOWNLOAD_SUCCESS=no > out.txt 2> err.txt ||
    status=$?
  kill "$sim"
  wait "$sim" || true
  rm -f "$socket" "$socket.lock"
  if [ "$expect" = pass ]; then
    [ "$status" -eq 0 ] && grep -qE '^\[0\] Flash Verify Done: [0-9]+ bytes verified\.$' out.txt ||
      { echo "$fault: the download should pass"; cat out.txt err.txt; exit 1; }
  else
    [ "$status" -ne 0 ] && ! grep -q 'Flash Verify Done' out.txt ||
      { echo "$fault: the download should fail"; cat out.txt err.txt; exit 1; }
  fi
done
echo "tkcore download: every lost configuration, marker or CRC16 bit that the byte holds fails it"
