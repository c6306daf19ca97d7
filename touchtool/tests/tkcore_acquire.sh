#!/usr/bin/env bash
# tkcore acquire on a design of RQ36KA1100 (whose hardware reports one channel more than the chip
# has) against the simulated link device: the bars of the reference channel and of the others.
set -euo pipefail
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PALMORA_HOME="$program" TMPDIR="$work"
tk="$program/tkcore"
cd "$work"

"$tk" new "RQ36KA1100 28-SOP FTK" ka.jvtkpro
"$tk" edit ka.jvtkpro --assign P0.0=TK --assign P0.1=TK --assign P0.2=TK
cat > stream.json <<'JSON'
{ "model": "stream", "intervalMs": 20,
  "reports": [ {"layout": 3, "channels": 4, "byteMode": "single", "values": [10, 20, 30, 40], "repeat": 20},
               {"layout": 3, "channels": 4, "byteMode": "single", "values": [100, 25, 35, 45], "repeat": 20} ] }
JSON
PALMORA_LINK=sim:stream.json "$tk" acquire ka.jvtkpro --reports 40 --select 0 > bars.txt 2> err.txt
# channel, key number, last value, minimum, maximum, peak, base, threshold; channel 0 is the
# reference (threshold 0 + (100 - 0) * 0.6), the others keep the initial threshold 80 and track
# their noise level as base.
printf '0\t0\t100\t10\t100\t100\t0\t60\n1\t1\t25\t20\t25\t0\t25\t80\n2\t2\t35\t30\t35\t0\t35\t80\n' > expected.txt
diff expected.txt bars.txt
grep -q '40 of 40 reports, 3 channels, single-byte mode' err.txt

# A link device that stops sending: acquire gives up and says how many reports came.
cat > short.json <<'JSON'
{ "model": "request", "reports": [ {"layout": 2, "channels": 8, "byteMode": "double", "repeat": 3} ] }
JSON
if PALMORA_LINK=sim:short.json "$tk" acquire --reports 10 > bars.txt 2> err.txt; then exit 1; fi
grep -q '3 of 10 reports, 0 channels, double-byte mode' err.txt
echo "tkcore acquire: bars as worked out"
