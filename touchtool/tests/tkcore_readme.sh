#!/usr/bin/env bash
# The road of touchtool/README.md's tkcore block, typed as printed in a copy of the build's program
# folder alone (the driver and rq36sim are in it, as installed): new, edit, check, headers, build
# and the download into rq36sim with its read-back. Then the burn-file offer answered yes without a
# path says what is missing and saves nothing.
set -euo pipefail
program="$1"
readme="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$program" "$work/program"
unset RQ36_BOARD PALMORA_HOME
export TMPDIR="$work/tmp" RQ36_UI=none
mkdir "$work/tmp"
cd "$work/program"

commands=$(sed -n 's/^    \(tkcore \(new\|edit\|check\|headers\|build\|download\) .*\)$/\1/p' "$readme" | sed 's/ *#.*$//')
[ "$(wc -l <<<"$commands")" -eq 6 ] || { echo "the README's road is not the six commands expected:"; echo "$commands"; exit 1; }
while IFS= read -r command; do
  echo "\$ $command"
  eval "./$command" > out.txt 2> err.txt || { echo "failed as printed: $command"; cat out.txt err.txt; exit 1; }
done <<<"$commands"
test -s out/setting.h
test -s out/touch.hex
test -s flash.bin
srec_cmp out/touch.hex -intel flash.bin -binary -crop -within out/touch.hex -intel ||
  { echo "the flash read back differs from the HEX file"; exit 1; }

./tkcore download my.jvtkpro --sim --answer T_DOWNLOAD_SUCCESS=yes > out.txt 2> err.txt || { cat out.txt err.txt; exit 1; }
grep -q 'give --save-burn-file PATH. Nothing was saved.' err.txt || { echo "no word on the missing path"; cat err.txt; exit 1; }
echo "tkcore: the README's road works as printed"
