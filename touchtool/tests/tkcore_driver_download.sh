#!/usr/bin/env bash
# tkcore download of a RQ36KA1100 design through the driver library RQ36Dll.so itself into the
# simulated board rq36sim: the design is built with the real tool chain, the driver's folder is put
# beside the program as a user installs it, the driver programs and verifies the image without
# windows, and the flash read back through the driver's ReadROM holds every byte of the HEX file
# the build made.
set -euo pipefail
source "$(dirname "$0")/installed_copy.sh" "$1" "$2"
export RQ36_UI=none
tk="$work/program/tkcore"
cd "$work"

"$tk" new "RQ36KA1100 28-SOP FTK" ka.jvtkpro
"$tk" edit ka.jvtkpro --assign P0.0=TK --assign P0.1=TK --assign P0.2=TK
mkdir out
"$tk" build ka.jvtkpro --out out > build.txt 2>&1 || { cat build.txt; exit 1; }
"$tk" download ka.jvtkpro --sim --readback back.bin --answer T_DOWNLOAD_SUCCESS=no > out.txt 2> err.txt ||
  { cat out.txt err.txt; exit 1; }
for pattern in '^\[0\] Flash Write Done: [0-9]+ bytes programmed\.$' \
               '^\[0\] Flash Verify Done: [0-9]+ bytes verified\.$' \
               '^\[0\] download successfully!$'; do
  grep -qE "$pattern" out.txt || { echo "missing: $pattern"; cat out.txt err.txt; exit 1; }
done

# Every byte the HEX file gives is in the flash read back through the driver (the project's link
# keeps its code out of 0x33-0x3A, which the driver keeps for the emulator).
[ -s back.bin ] || { echo "no read-back"; exit 1; }
srec_cmp out/touch.hex -intel back.bin -binary -crop -within out/touch.hex -intel ||
  { echo "the flash read back differs from the HEX file"; exit 1; }
echo "tkcore download through RQ36Dll.so: the HEX file's bytes read back from rq36sim"
