#!/usr/bin/env bash
# tkcore packages, update-check and run-updater against a local HTTP server (http_stub.py) in a
# copy of the program folder; the stand-in updater records how it was started.
set -euo pipefail
program="$1"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$program" "$work/program"
mkdir -p "$work/tmp" "$work/site/AppUpdate/USB/Senspad/Palmora/SoftPackage" "$work/site/u"
export PALMORA_HOME="$work/program" TMPDIR="$work/tmp" PALMORA_STANDIN_LOG="$work/standin.log"
tk="$work/program/tkcore"
cd "$work"

python3 "$here/http_stub.py" "$work/site" port requests.log 120 &
server=$!
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
export PALMORA_UPDATE_URL="http://127.0.0.1:$(cat port)"

# No list on the server: the list on disk is shown and the step fails.
if "$tk" packages > list.txt 2> err.txt; then exit 1; fi
grep -q 'the package list was not fetched' err.txt
grep -q $'^RQ36KA1100\tRQ36KA1100 touch-key demo\t1\t' list.txt
# A new list.
python3 - "$work/site/AppUpdate/USB/Senspad/Palmora/SoftPackage/SoftPackage.cfg.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("SoftPackage.cfg", '{"Chips": [ {"IC_Name": "RQ36K1139", "Soft_Package": [ {"name": "Slider", '
               '"version": 2.5, "Gen_Date": "2026-02-01", "path": "p/slider.zip", "desText": "T_PACKAGE_DEMO"} ] } ]}')
PY
"$tk" packages > list.txt
printf 'RQ36K1139\tSlider\t2.5\t2026-02-01\tp/slider.zip\tA demonstration project\n' | diff - list.txt
test ! -e "$work/program/data/SoftPackage.cfg.zip"
# (the server's library turns the path's leading "//" into "/"; the C++ tests see it whole)
grep -q '^//*AppUpdate//USB//Senspad//Palmora//SoftPackage//SoftPackage.cfg.zip TorWendle$' requests.log

# The update check: no reply (no entry on the server, no server at all) fails, the same version,
# then a newer one declined and accepted.
entry=$("$tk" text T_UPDATE_ENTRY)
key=$("$tk" text T_UPDATE_APURL)
for url in "$PALMORA_UPDATE_URL" "http://127.0.0.1:1"; do
  if PALMORA_UPDATE_URL="$url" "$tk" update-check > out.txt 2> err.txt; then
    echo "update-check without a reply from $url succeeded"; exit 1
  fi
  grep -q "^tkcore: the update server $url gave no reply$" err.txt
  test ! -s out.txt
done
installed=$(sed -n '1s/.*= *\([0-9]*\).*/\1/p' "$work/program/appCheck")
printf '%s:0,%s,1,same,\n' "$key" "$installed" > "site$entry"
test "$("$tk" update-check)" = "no update"
printf 'junk %s:0,%s,1,Faster builds,\n' "$key" "$((installed + 1))" > "site$entry"
test "$("$tk" update-check --answer T_UPDATETEXT=no)" = "no update"
if "$tk" update-check > out.txt 2> err.txt; then exit 1; fi
grep -q 'question T_UPDATETEXT has no answer' err.txt
"$tk" update-check --answer T_UPDATETEXT=yes > out.txt
grep -q "^updater started: $work/tmp/JVUpdater_" out.txt
for _ in $(seq 100); do grep -q gundra= standin.log 2>/dev/null && break; sleep 0.1; done
printf 'argc=4\narg1=%s\narg2=%s\narg3=%s\nlanguage=loaded\ngundra=loaded\n' "$key" "$PALMORA_UPDATE_URL$entry" \
  "$work/program/tkcore" | diff - standin.log
printf '%s:0,%s,%s,Required,\n' "$key" "$((installed + 1))" "$((installed + 1))" > "site$entry"
"$tk" update-check --answer T_UPDATETEXT=no > out.txt 2> err.txt
test "$(cat out.txt)" = "closing"
grep -q 'notice T_VERSION_DEPRECATED' err.txt

# The update item starts the updater at once.
rm standin.log
"$tk" run-updater | grep -q '^updater started: '
for _ in $(seq 100); do grep -q gundra= standin.log 2>/dev/null && break; sleep 0.1; done
grep -q "^arg2=$PALMORA_UPDATE_URL$entry$" standin.log
echo "tkcore packages and update: as expected"
