#!/usr/bin/env bash
# tkcore download of designs of each shipped chip type (with and without the IIC module) through the driver library RQ36Dll.so
# itself into the simulated board rq36sim of that type's chip: the design is built with the real
# tool chain, the driver's folder is put beside the program as a user installs it, the driver
# programs and verifies the image without windows, and the flash read back through the driver's
# ReadROM holds every byte of the HEX file the build made.
set -euo pipefail
source "$(dirname "$0")/installed_copy.sh" "$1" "$2"
export RQ36_UI=none
tk="$work/program/tkcore"
cd "$work"

# The designs: type, the pins' functions and the answers the build needs (the FTK type also with its
# IIC pins, which adds the IIC module).
keys="--assign P0.0=TK --assign P0.1=TK --assign P0.2=TK"
designs=(
  "RQ36KA1100 28-SOP FTK|$keys|"
  "RQ36KA1100 28-SOP FTK|$keys --assign P3.0=SCL --assign P3.1=SDA|--answer T_COMM=yes"
  "RQ36K1139 20-SOP STK|$keys|"
)
for design in "${designs[@]}"; do
  IFS='|' read -r type edits answers <<<"$design"
  name="${type%% *}${answers:+-iic}"
  sln="$name.jvtkpro"
  "$tk" new "$type" "$sln"
  # shellcheck disable=SC2086 # the edits and answers are lists of options
  "$tk" edit "$sln" $edits
  out="out-$name"
  mkdir "$out"
  # shellcheck disable=SC2086
  "$tk" build "$sln" --out "$out" $answers > build.txt 2>&1 || { cat build.txt; exit 1; }
  # shellcheck disable=SC2086
  "$tk" download "$sln" --sim --readback "$out/back.bin" --answer T_DOWNLOAD_SUCCESS=no $answers > out.txt 2> err.txt ||
    { cat out.txt err.txt; exit 1; }
  for pattern in '^\[0\] Flash Write Done: [0-9]+ bytes programmed\.$' \
                 '^\[0\] Flash Verify Done: [0-9]+ bytes verified\.$' \
                 '^\[0\] download successfully!$'; do
    grep -qE "$pattern" out.txt || { echo "$type: missing: $pattern"; cat out.txt err.txt; exit 1; }
  done
  # A progress shown is stopped once: no stop without a progress shown since the last one.
  awk '/^progress (start: |[0-9]+%$)/ { shown = 1 } /^progress stop$/ { if (!shown) bad = 1; shown = 0 }
       END { exit bad }' out.txt || { echo "$type: a progress stopped twice"; cat out.txt; exit 1; }

  # Every byte the HEX file gives is in the flash read back through the driver (the project's link
  # keeps its code out of 0x33-0x3A, which the driver keeps for the emulator).
  [ -s "$out/back.bin" ] || { echo "$type: no read-back"; exit 1; }
  srec_cmp "$out/touch.hex" -intel "$out/back.bin" -binary -crop -within "$out/touch.hex" -intel ||
    { echo "$type: the flash read back differs from the HEX file"; exit 1; }
done
# SIGINT and SIGTERM at several points of a download (the board starting, the build, the driver's
# download) leave the temporary folder as it was: tkcore's folders, the driver's rq36.* and the
# board's rq36sim.* are all removed.
for signal in INT TERM; do
  for point in 'rq36sim_*' '_TC_*' 'rq36.*'; do
    tmp="$work/sig-$signal-${point%%[_.]*}"
    mkdir "$tmp"
    TMPDIR="$tmp" "$tk" download RQ36KA1100.jvtkpro --sim --answer T_DOWNLOAD_SUCCESS=no > /dev/null 2>&1 &
    pid=$!
    reached=""
    for _ in $(seq 600); do
      [ -n "$(find "$tmp" -mindepth 2 -maxdepth 2 -name "$point" 2>/dev/null)" ] && { reached=1; break; }
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -s "$signal" "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    if [ -n "$reached" ] && [ "$status" -le 128 ]; then echo "SIG$signal at $point: tkcore ended with $status"; exit 1; fi
    sleep 1 # the board's CPU core ends on its own
    left=$(ls -A "$tmp")
    [ -z "$left" ] || { echo "SIG$signal at $point left: $(find "$tmp")"; exit 1; }
  done
done
echo "tkcore download through RQ36Dll.so: the HEX files' bytes read back from rq36sim"
