#!/usr/bin/env bash
# A read-only install and a writable one: Palmora (offscreen) and tkcore start in each and write
# nothing into it (Palmora ignoring SIGXFSZ, so that a write past the file-size limit fails); `tkcore packages` keeps the refreshed package list in the user's data folder for
# the read-only install and in the program folder's data/SoftPackage.cfg for the writable one, and
# reads it from there afterwards. As root every folder takes new files, so the programs then run as
# the user nobody.
# Usage: read_only_install.sh PROGRAM-FOLDER
set -euo pipefail
program=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"
mkdir home tmp run site
cp -r "$program" ro
cp -r "$program" rw
user=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 home tmp run rw
  user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
chmod -R a-w ro
chmod 700 run
export HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME
kept="$HOME/.local/share/Palmora/SoftPackage.cfg"

# The update server: no newer version, and a package list other than the shipped one.
entry=$(PALMORA_HOME="$work/ro" ro/tkcore text T_UPDATE_ENTRY)
key=$(PALMORA_HOME="$work/ro" ro/tkcore text T_UPDATE_APURL)
installed=$(sed -n '1s/.*= *\([0-9]*\).*/\1/p' ro/appCheck)
mkdir -p "site$(dirname "$entry")" site/AppUpdate/USB/Senspad/Palmora/SoftPackage
printf '%s:0,%s,1,same,\n' "$key" "$installed" > "site$entry"
python3 - site/AppUpdate/USB/Senspad/Palmora/SoftPackage/SoftPackage.cfg.zip <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("SoftPackage.cfg", '{"Chips": [ {"IC_Name": "FRESH", "Soft_Package": [ {"name": "Kept", '
               '"version": 1.5, "Gen_Date": "2026-04-01", "path": "p/kept.zip", "desText": "x"} ] } ]}')
PY
python3 "$here/../../tests/http_stub.py" site port requests.log 180 &
server=$!
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
export PALMORA_UPDATE_URL="http://127.0.0.1:$(cat port)"

snapshot() { (cd "$1" && find . -printf '%p %y %s %m %T@\n' | sort); }

for install in ro rw; do
  export PALMORA_HOME="$work/$install"
  before=$(snapshot "$install")
  # Palmora is up once it asked the update server; then it is ended as a session ends it.
  : > requests.log
  "${user[@]}" "$install/Palmora" > palmora.out 2>&1 &
  palmora=$!
  for _ in $(seq 600); do grep -q "$entry" requests.log && break; sleep 0.1; done
  sleep 1
  kill -0 "$palmora" || { echo "Palmora in the $install install ended at start:"; cat palmora.out; exit 1; }
  # A write past the file-size limit fails with its reason: Palmora ignores SIGXFSZ (signal 25).
  ignored=$(sed -n 's/^SigIgn:\s*//p' "/proc/$palmora/status")
  (( (16#$ignored >> 24) & 1 )) || { echo "Palmora does not ignore SIGXFSZ (SigIgn $ignored)"; exit 1; }
  kill -TERM "$palmora"
  wait "$palmora" || true
  grep -q "$entry" requests.log || { echo "Palmora in the $install install did not start"; cat palmora.out; exit 1; }
  "${user[@]}" "$install/tkcore" chips > /dev/null
  if [ "$(snapshot "$install")" != "$before" ]; then
    echo "the start wrote into the $install install:"
    diff <(echo "$before") <(snapshot "$install") || true
    exit 1
  fi
done

# The read-only install keeps the refreshed list in the user's folder, and reads it from there
# once the server is gone.
export PALMORA_HOME="$work/ro"
before=$(snapshot ro)
"${user[@]}" ro/tkcore packages > list.txt
printf 'FRESH\tKept\t1.5\t2026-04-01\tp/kept.zip\tx\n' | diff - list.txt
grep -q FRESH "$kept"
test "$(snapshot ro)" = "$before"
if PALMORA_UPDATE_URL=http://127.0.0.1:1 "${user[@]}" ro/tkcore packages > list.txt 2> err.txt; then exit 1; fi
printf 'FRESH\tKept\t1.5\t2026-04-01\tp/kept.zip\tx\n' | diff - list.txt

# The writable install keeps it in its own data folder; the user's folder plays no part.
rm -rf "$HOME/.local"
export PALMORA_HOME="$work/rw"
"${user[@]}" rw/tkcore packages > list.txt
printf 'FRESH\tKept\t1.5\t2026-04-01\tp/kept.zip\tx\n' | diff - list.txt
grep -q FRESH rw/data/SoftPackage.cfg
test ! -e "$HOME/.local"
test -z "$(ls tmp)"
echo "read-only and writable installs: nothing written at start, the list kept as expected"
