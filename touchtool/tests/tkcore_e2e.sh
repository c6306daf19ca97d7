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

# The designs: type, the pins' functions, the answers the build needs, the threshold each of the
# three keys gets without tuning (the FTK type's initial threshold 50H, the STK type's value for its
# default sensitivity) and the module the design adds. Each shipped module is built by one of them.
keys="--assign P0.0=TK --assign P0.1=TK --assign P0.2=TK"
designs=(
  "RQ36KA1100 28-SOP FTK|$keys||50|"
  "RQ36KA1100 28-SOP FTK|$keys --assign P3.0=SCL --assign P3.1=SDA|--answer T_COMM=yes|50|IIC/RQ36KA1100"
  "RQ36K1139 20-SOP STK|$keys||50|"
)
modules=$(cd "$work/program/data/Module" && find . -mindepth 2 -maxdepth 2 -type d | sed 's|^\./||' | sort)
built_modules=""
here=$(dirname "$0")

for design in "${designs[@]}"; do
  IFS='|' read -r type edits answers threshold module <<<"$design"
  sln="${type%% *}${module:+-iic}.jvtkpro"
  "$tk" new "$type" "$sln"
  # shellcheck disable=SC2086 # the edits and answers are lists of options
  "$tk" edit "$sln" $edits
  "$tk" rules "$sln" | grep -q $'^0\tTK\t' || { echo "rules of $type"; exit 1; }
  "$tk" pins "$sln" | grep -q $'^0\tP0.0\t0\t0\tTK\tTK$' || { echo "pins of $type"; exit 1; }
  if "$tk" edit "$sln" --assign P3.0=TK 2>err.txt; then echo "P3.0 took TK"; exit 1; fi
  grep -q "does not take TK" err.txt
  # An existing design is replaced only with --force: without it, new says so and keeps the file.
  cp "$sln" kept.jvtkpro
  status=0
  "$tk" new "$type" "$sln" 2>err.txt || status=$?
  [ "$status" -eq 2 ] && grep -q -- "--force" err.txt && cmp -s "$sln" kept.jvtkpro ||
    { echo "new replaced $sln without --force (exit $status)"; exit 1; }
  rm kept.jvtkpro
  "$tk" check "$sln"
  mkdir -p "h-$sln"
  # shellcheck disable=SC2086
  "$tk" headers "$sln" "h-$sln" $answers 2> "headers-$sln.txt"
  grep -q '^#define TK_COUNT 3' "h-$sln/setting.h"
  grep -q '^#define VERSION_NO "PALMORA_V226_' "h-$sln/setting.h"
  if grep -q '%' "h-$sln/setting.h"; then echo "a marker stayed in $sln's header"; exit 1; fi
  mkdir -p "out-$sln"
  # shellcheck disable=SC2086
  if ! "$tk" build "$sln" --out "out-$sln" $answers > "build-$sln.txt" 2>&1; then
    cat "build-$sln.txt"
    exit 1
  fi
  grep -q '^\[0\] linking \.\.\.$' "build-$sln.txt"
  # A design with the IIC pins is asked about the communication module once per action.
  asked=$([ -n "$module" ] && echo 1 || echo 0)
  for log in "headers-$sln.txt" "build-$sln.txt"; do
    [ "$(grep -c '^tkcore: question T_COMM: ' "$log")" = "$asked" ] || { echo "$log: T_COMM not asked $asked time(s)"; exit 1; }
  done
  test -s "out-$sln/touch.M51"
  test -s "out-$sln/touch.plg"
  if [ -n "$module" ]; then
    # Every C file of the module was compiled and linked into the firmware.
    for source in "$work/program/data/Module/$module"/*.c; do
      name=$(basename "$source")
      grep -q "^\[0\] compiling $name \.\.\.$" "build-$sln.txt" || { echo "$sln: $name not compiled"; exit 1; }
      grep -qi "MODULE *${name%.c}\$" <(tr -d '\r' < "out-$sln/touch.M51") || { echo "$sln: $name not linked"; exit 1; }
    done
    built_modules="$built_modules $module"
    # The IDE project exported of the design links the module too: it builds the same image. The
    # export makes its folder (and the folders above it) as headers does.
    mkdir -p "project-out-$sln"
    # shellcheck disable=SC2086
    "$tk" project "$sln" "exports/project-$sln" $answers
    mv "exports/project-$sln" "project-$sln"
    if ! "$tk" build-project "project-$sln" --out "project-out-$sln" > "build-project-$sln.txt" 2>&1; then
      cat "build-project-$sln.txt"
      exit 1
    fi
    cmp "out-$sln/touch.hex" "project-out-$sln/touch.hex" ||
      { echo "$sln: the exported project builds another image"; exit 1; }
    # The objects and listings are only in the project's object and listing folders.
    objects=$(find "project-$sln" -iname '*.obj' | sort)
    listings=$(find "project-$sln" -iname '*.lst' | sort)
    [ -n "$objects" ] && [ -n "$listings" ] || { echo "$sln: no objects or listings"; exit 1; }
    stray=$(printf '%s\n%s\n' "$objects" "$listings" | grep -v -e '/Objects/[^/]*$' -e '/Listings/[^/]*$' || true)
    [ -z "$stray" ] || { echo "$sln: objects or listings outside their folders: $stray"; exit 1; }
  fi
  python3 "$here/check_thresholds.py" "h-$sln/setting.h" "out-$sln/touch.M51" "out-$sln/touch.hex" 3 "$threshold"
  srec_cat "out-$sln/touch.hex" -intel -o "image-$sln.bin" -binary
  first=$(od -A n -t x1 -N 1 "image-$sln.bin" | tr -d ' ')
  [ "$first" = 02 ] || { echo "$sln: the image starts with $first, not LJMP"; exit 1; }
done
[ "$(echo $built_modules | tr ' ' '\n' | sort)" = "$modules" ] ||
  { echo "modules shipped: $modules; built: $built_modules"; exit 1; }

# The pin and rule names the IO-mapping page shows (P02, OUT) and the data's (P0.2, KEYOUT) name
# the same pin and rule: per type, the assignments in the window's spelling and in the data's make
# the same design, every rule of the type once, and each pin then holds its rule.
spellings=(
  "RQ36KA1100 28-SOP FTK|P02=TK P20=OUT P30=SCL P31=SDA|P0.2=TK P2.0=KEYOUT P3.0=SCL P3.1=SDA"
  "RQ36K1139 20-SOP STK|P02=TK P12=OUT P30=OUT|P0.2=TK P1.2=KEYOUT P3.0=KEYOUT"
)
for row in "${spellings[@]}"; do
  IFS='|' read -r type shown data <<<"$row"
  for spelling in shown data; do
    "$tk" new "$type" "$spelling.jvtkpro"
    edits=()
    for pair in ${!spelling}; do edits+=(--assign "$pair"); done
    "$tk" edit "$spelling.jvtkpro" "${edits[@]}" || { echo "$type: edit ${!spelling} refused"; exit 1; }
  done
  cmp -s <("$tk" pins shown.jvtkpro) <("$tk" pins data.jvtkpro) || { echo "$type: $shown is not $data"; exit 1; }
  for pair in $data; do
    "$tk" pins data.jvtkpro | awk -F'\t' -v pin="${pair%=*}" -v rule="${pair#*=}" \
      '$2 == pin && $6 == rule { held = 1 } END { exit !held }' || { echo "$type: ${pair%=*} does not hold ${pair#*=}"; exit 1; }
  done
  rm shown.jvtkpro data.jvtkpro
done

# Pins and rules are named in any letter case. An edit naming a pin or rule the type lacks is bad
# input (exit 2) whose message names it, and the design stays as it was.
ftk="RQ36KA1100 28-SOP FTK"
"$tk" new "$ftk" names.jvtkpro
"$tk" edit names.jvtkpro --assign P03=tk --assign p0.4=Tk --assign p20=out --assign p30=Scl --assign P3.1=sda
for pair in P0.3=TK P0.4=TK P2.0=KEYOUT P3.0=SCL P3.1=SDA; do
  "$tk" pins names.jvtkpro | awk -F'\t' -v pin="${pair%=*}" -v rule="${pair#*=}" \
    '$2 == pin && $6 == rule { held = 1 } END { exit !held }' || { echo "names: ${pair%=*} does not hold ${pair#*=}"; exit 1; }
done
unknown=(
  "--assign|P99=TK|no such pin \"P99\" in $ftk (tkcore pins FILE lists them)"
  "--assign|P00=NOPE|no such rule \"NOPE\" in $ftk (tkcore rules FILE lists them)"
  "--assign|P0.0=|no such rule \"\" in $ftk"
  "--unassign|P9.9|no such pin \"P9.9\" in $ftk"
  "--mode|PX=1|no such pin \"PX\" in $ftk"
  "--link|P00=P77|no such pin \"P77\" in $ftk"
)
for row in "${unknown[@]}"; do
  IFS='|' read -r option value message <<<"$row"
  cp names.jvtkpro names-before.jvtkpro
  status=0
  "$tk" edit names.jvtkpro "$option" "$value" 2> err.txt || status=$?
  [ "$status" = 2 ] && grep -qF "tkcore: $message" err.txt ||
    { echo "edit $option $value: exit $status, $(cat err.txt)"; exit 1; }
  cmp -s names.jvtkpro names-before.jvtkpro || { echo "edit $option $value changed the design"; exit 1; }
done

# A chip type the database lacks (a device's name instead of a type) points to the list of types.
status=0
"$tk" new RQ36KA1100 nochip.jvtkpro 2> err.txt || status=$?
[ "$status" = 2 ] && grep -qF 'tkcore: no such chip type "RQ36KA1100" (tkcore chips lists them: the type is the second column' err.txt ||
  { echo "new RQ36KA1100: exit $status, $(cat err.txt)"; exit 1; }
[ ! -e nochip.jvtkpro ] || { echo "new wrote a design of no chip type"; exit 1; }

# Folder names with the characters the tools read as separators build: the private folders in a
# folder whose name holds ';', '&' and '\', and an exported project in a folder whose name holds
# all four of ';', '&', '"' and '\' (a Linux name, beside a twin its '\' would split it into).
temp="$work/t;m&p\\q"
project="$work/a;b&c\"d\\e"
mkdir -p "$temp" "$project/project" "$project/out" "$project/out2" "$work/a;b&c\"d/e/project"
TMPDIR="$temp" "$tk" build RQ36KA1100.jvtkpro --out "$project/out" > weird.txt 2>&1 || { cat weird.txt; exit 1; }
"$tk" project RQ36KA1100.jvtkpro "$project/project" > weird.txt 2>&1 || { cat weird.txt; exit 1; }
"$tk" build-project "$project/project" --out "$project/out2" > weird.txt 2>&1 ||
  { cat weird.txt; exit 1; }
cmp "$project/out/touch.hex" "$project/out2/touch.hex"
[ -z "$(ls -A "$temp")" ] || { echo "private folders stayed in $temp"; exit 1; }
[ -z "$(ls -A "$work/a;b&c\"d/e/project")" ] || { echo "the project went into the twin folder"; exit 1; }
# A folder typed with '\' that names no folder as it stands has '\' as its separators.
"$tk" headers RQ36KA1100.jvtkpro 'typed\headers' > weird.txt 2>&1 || { cat weird.txt; exit 1; }
test -s typed/headers/setting.h

# SIGINT and SIGTERM during a build leave no private folder behind.
for signal in INT TERM; do
  mkdir "$work/sig-$signal"
  TMPDIR="$work/sig-$signal" "$tk" build RQ36KA1100.jvtkpro --out "out-RQ36KA1100.jvtkpro" > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    [ -n "$(ls -A "$work/sig-$signal")" ] && break
    sleep 0.05
  done
  kill -s "$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -gt 128 ] || { echo "SIG$signal: tkcore ended with $status"; exit 1; }
  sleep 0.5 # a tool the build started ends on its own
  left=$(ls -A "$work/sig-$signal")
  [ -z "$left" ] || { echo "SIG$signal left: $left"; exit 1; }
done
echo "tkcore: both chip types built, with and without their modules"
