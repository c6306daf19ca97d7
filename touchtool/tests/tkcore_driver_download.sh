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

  # Every byte the HEX file gives is in the flash read back through the driver (the project's link
  # keeps its code out of 0x33-0x3A, which the driver keeps for the emulator).
  [ -s "$out/back.bin" ] || { echo "$type: no read-back"; exit 1; }
  srec_cmp "$out/touch.hex" -intel "$out/back.bin" -binary -crop -within "$out/touch.hex" -intel ||
    { echo "$type: the flash read back differs from the HEX file"; exit 1; }
done
echo "tkcore download through RQ36Dll.so: the HEX files' bytes read back from rq36sim"
