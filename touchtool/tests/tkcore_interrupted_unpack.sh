#!/usr/bin/env bash
# SIGINT or SIGTERM while tkcore unpacks the chip archive (download into its private folders,
# toolchain into a folder of the user's): tkcore says it was interrupted, reports no failure of the
# unpacking it broke off (no T_MEDIA_ERROR, no "cannot be unpacked") and leaves nothing
# half-written. The copy's chip archive starts with large entries of zeros; tkcore is stopped
# (SIGSTOP) as soon as the first one's file is being written, so the signal surely finds it at
# work, and continued once the signal is sent.
set -euo pipefail
program=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$program" "$work/program"
export PALMORA_HOME="$work/program"
tk="$work/program/tkcore"
cd "$work"
python3 - program/JorvChips.xml <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name in ("big1", "big2", "big3"):
        with z.open(name, "w", force_zip64=True) as entry:
            for _ in range(100):
                entry.write(bytes(1 << 20))
    z.writestr("small", "complete")
PY
mkdir tmp
TMPDIR="$work/tmp" "$tk" new "RQ36KA1100 28-SOP FTK" d.jvtkpro
TMPDIR="$work/tmp" "$tk" edit d.jvtkpro --assign P0.0=TK

# command|the folder the archive is unpacked below
runs=(
  "download d.jvtkpro|$work/tmp"
  "toolchain $work/tools|$work/tools"
)
for signal in TERM INT; do
  for run in "${runs[@]}"; do
    IFS='|' read -r command folder <<<"$run"
    rm -rf tmp tools
    mkdir tmp tools
    # shellcheck disable=SC2086 # the command is a list of arguments
    TMPDIR="$work/tmp" "$tk" $command > out.txt 2> err.txt &
    pid=$!
    for _ in $(seq 1500); do
      [ -n "$(find "$folder" -name '.big*' 2>/dev/null)" ] && break
      sleep 0.02
    done
    [ -n "$(find "$folder" -name '.big*')" ] || { echo "$command: no entry was being unpacked"; kill "$pid"; exit 1; }
    kill -STOP "$pid"
    kill -s "$signal" "$pid"
    kill -CONT "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -gt 128 ] || { echo "$command, SIG$signal: exit $status"; cat out.txt err.txt; exit 1; }
    [ "$(cat err.txt)" = "tkcore: interrupted by SIG$signal" ] || { echo "$command, SIG$signal said:"; cat err.txt; exit 1; }
    if grep -e T_MEDIA_ERROR -e 'cannot be unpacked' -e '^\[[45]\]' out.txt; then exit 1; fi
    left=$(find tmp tools -mindepth 1)
    [ -z "$left" ] || { echo "$command, SIG$signal left: $left"; exit 1; }
  done
done
echo "tkcore: an interrupted unpacking says so and leaves nothing half-written"
