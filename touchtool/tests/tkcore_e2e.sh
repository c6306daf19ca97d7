#!/usr/bin/env bash
# tkcore on both shipped chip types, in a copy of the program folder: new, edit, check, headers and
# a build with the real tool chain from the common chip archive (jvAsm, jvCmp, jvFen, jvHexo), whose
# HEX an independent reader takes and which starts with the reset vector's long jump.
set -euo pipefail
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$program" "$work/program"
export PALMORA_HOME="$work/program" TMPDIR="$work"
tk="$work/program/tkcore"
cd "$work"

"$tk" chips > chips.txt
grep -q $'^RQ36KA1100\tRQ36KA1100 28-SOP FTK\tRQ36KA1100\t28\tC$' chips.txt
grep -q $'^RQ36K1139\tRQ36K1139 20-SOP STK\tRQ36K1139\t20\tC$' chips.txt

for type in "RQ36KA1100 28-SOP FTK" "RQ36K1139 20-SOP STK"; do
  sln="${type%% *}.jvtkpro"
  "$tk" new "$type" "$sln"
  "$tk" edit "$sln" --assign P0.0=TK --assign P0.1=TK --assign P0.2=TK
  "$tk" rules "$sln" | grep -q $'^0\tTK\t' || { echo "rules of $type"; exit 1; }
  "$tk" pins "$sln" | grep -q $'^0\tP0.0\t0\t0\tTK\tTK$' || { echo "pins of $type"; exit 1; }
  if "$tk" edit "$sln" --assign P3.0=TK 2>err.txt; then echo "P3.0 took TK"; exit 1; fi
  grep -q "does not take TK" err.txt
  "$tk" check "$sln"
  mkdir -p "h-$sln"
  "$tk" headers "$sln" "h-$sln"
  grep -q '^#define TK_COUNT 3' "h-$sln/setting.h"
  grep -q '^#define VERSION_NO "PALMORA_V226_' "h-$sln/setting.h"
  if grep -q '%' "h-$sln/setting.h"; then echo "a marker stayed in $sln's header"; exit 1; fi
  mkdir -p "out-$sln"
  if ! "$tk" build "$sln" --out "out-$sln" > "build-$sln.txt" 2>&1; then
    cat "build-$sln.txt"
    exit 1
  fi
  grep -q '^\[0\] linking \.\.\.$' "build-$sln.txt"
  test -s "out-$sln/touch.M51"
  test -s "out-$sln/touch.plg"
  srec_cat "out-$sln/touch.hex" -intel -o "image-$sln.bin" -binary
  first=$(od -A n -t x1 -N 1 "image-$sln.bin" | tr -d ' ')
  [ "$first" = 02 ] || { echo "$sln: the image starts with $first, not LJMP"; exit 1; }
done
echo "tkcore: both chip types built"
