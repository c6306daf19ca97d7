#!/usr/bin/env bash
# palmora.walk: palmora_walk on a copy of the program folder with the driver's folder beside it (as
# a user installs them) and the simulated link device of a test scenario; then the files it left
# are checked: the solution's type line, the exported setting.h, the IIC module in the exported IDE
# project, the burn file, and the flash read back from rq36sim against the HEX that tkcore builds of
# the exported IDE project.
set -euo pipefail
walk="$1"
source "$(dirname "$0")/../../tests/installed_copy.sh" "$2" "$3"
export PALMORA_LINK="sim:$4"
out="$work/out"

"$walk" "$out" || exit 1

fail() { echo "palmora.walk: $*"; exit 1; }
grep -qx "RQ36KA1100 28-SOP FTK" <(tr -d '\r' < "$out/design.jvtkpro") || fail "the solution names another type"
# The values the walk chose: the press debounce's and hold time's list entries, the slider's value.
for pair in "PressDebounce:2" "MaxHoldKey:1" "Sensitivity:10"; do
  name=${pair%%:*} value=${pair##*:}
  tr -d '\r' < "$out/design.jvtkpro" | grep -A1 -x " *$name" | grep -qx " *value = $value" ||
    fail "the solution does not hold $name = $value"
done
[ -s "$out/headers/setting.h" ] || fail "setting.h is empty"
[ -s "$out/stk-headers/setting.h" ] || fail "the STK setting.h is empty"
[ -s "$out/firmware.jorv" ] || fail "the burn file is empty"
# No key of either design is left with threshold 0.
for header in "$out/headers/setting.h" "$out/stk-headers/setting.h"; do
  if tr -d '\r' < "$header" | grep -qE $'^#define kCH[0-2]TH\t0x0$'; then fail "$header: a key has threshold 0"; fi
  tr -d '\r' < "$header" | grep -qE $'^#define kCH0TH\t0x[0-9a-f]+$' || fail "$header: no kCH0TH"
done

# The design uses the IIC pins: the exported project holds the module and links its object.
[ -f "$out/project/iic.c" ] || fail "the exported project has no iic.c"
lnp=$(find "$out/project" -name '*.lnp' | head -n 1)
# (from the object folder, where the build leaves every object)
grep -q '"\.\\Objects\\iic\.obj"' "$lnp" || fail "the exported project's $lnp does not link iic.obj"

mkdir "$out/build"
"$work/program/tkcore" build-project "$out/project" --out "$out/build" > "$out/build.txt" 2>&1 ||
  { cat "$out/build.txt"; fail "tkcore cannot build the exported project"; }
hex=$(find "$out/build" -name '*.hex' | head -n 1)
[ -n "$hex" ] || fail "tkcore built no HEX of the exported project"
srec_cmp "$hex" -intel "$out/readback.bin" -binary -crop -within "$hex" -intel ||
  fail "the flash read back differs from the exported project's HEX"
echo "palmora.walk: passed"
