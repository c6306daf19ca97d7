#!/usr/bin/env bash
# Builds the tool chain (Release) and the run-time libraries, compiles the sample program showing
# what the compiler wrote, then compiles, links and runs an example program in the s51 simulator,
# showing its listing, its map and what it printed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOOLCHAIN_TESTS=OFF >/dev/null
cmake --build "$BUILD" --parallel

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
cp examples/blink.c "$OUT/"
cp examples/blink_config.h "$OUT/"

echo "== tamsk blink.c PREPRINT CODE SYMBOLS"
set +e
(cd "$OUT" && TMP="$OUT" "$OLDPWD/$BUILD/compiler/tamsk" blink.c PREPRINT CODE SYMBOLS)
status=$?
set -e
echo "== exit code: $status"
for f in "$OUT"/*; do
  case "$f" in *.c|*.h) continue ;; esac
  echo
  echo "== $(basename "$f")"
  cat "$f"
done

# An example program on the whole road: tamsk, fennic with the run-time libraries, Intel HEX, s51.
RUN=$(mktemp -d)
trap 'rm -rf "$OUT" "$RUN"' EXIT
cp examples/fibonacci.c "$RUN/"
echo
echo "== tamsk fibonacci.c CODE SYMBOLS"
(cd "$RUN" && TMP="$RUN" "$OLDPWD/$BUILD/compiler/tamsk" fibonacci.c CODE SYMBOLS)
echo "== fennic fibonacci.OBJ TO fibonacci NOAMAKE   (TAMSKLIB=$BUILD/runtime)"
(cd "$RUN" && TAMSKLIB="$OLDPWD/$BUILD/runtime" "$OLDPWD/$BUILD/linker/fennic" fibonacci.OBJ TO fibonacci NOAMAKE)
# fennic writes the content records segment by segment, not in address order: that is allowed.
echo "== srec_cat -disable-sequence-warnings fibonacci -aomf -o fibonacci.hex -intel"
srec_cat -disable-sequence-warnings "$RUN/fibonacci" -aomf -o "$RUN/fibonacci.hex" -intel
for f in fibonacci.LST fibonacci.M51; do
  echo
  echo "== $f"
  cat "$RUN/$f"
done
# s51 sends the serial port's output to a file and stops when the program writes 's' to XDATA
# 0FFFFH; it quits when its console input ends, so the console is a FIFO held open meanwhile.
mkfifo -m 600 "$RUN/console"
exec 3<>"$RUN/console"
timeout 30 s51 -t 8052 -S "in=/dev/null,out=$RUN/fibonacci.out" -I "if=xram[0xffff]" -G "$RUN/fibonacci.hex" \
  <&3 >/dev/null 2>&1 || echo "== s51 ended with status $?"
exec 3>&-
echo
echo "== what fibonacci printed in the simulator (s51 -t 8052)"
cat "$RUN/fibonacci.out"

# The same HEX file on the target driver's road: rq36sim plays the USB emulator/writer board of an
# RQ36F16 on a private socket; rq36probe downloads the program (the run-time's code at 33h-3Ah is
# allowed by the project setting) and runs it to a breakpoint at main.
main_at=$(tr -d '\r' < "$RUN/fibonacci.M51" | awk '$1 == "CODE" && $NF == "?PR?MAIN?FIBONACCI" { sub(/H$/, "", $2); print "0x" $2 }')
mkfifo -m 600 "$RUN/sim-output"
"$BUILD/driver/rq36sim" --driver-dir data/driver --chip RQ36F16 --socket "$RUN/board" > "$RUN/sim-output" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$OUT" "$RUN"' EXIT
exec 4< "$RUN/sim-output"
read -r ready <&4
echo
echo "== rq36sim --chip RQ36F16: $ready"
export RQ36_BOARD=sim:$RUN/board
echo "== rq36probe --set SKIP_33TO3A_CHECK=1 download RQ36F16 fibonacci.hex"
"$BUILD/driver/rq36probe" --driver-dir data/driver --set SKIP_33TO3A_CHECK=1 download RQ36F16 "$RUN/fibonacci.hex"
echo "== rq36probe run RQ36F16 --break $main_at   (main)"
"$BUILD/driver/rq36probe" --driver-dir data/driver run RQ36F16 --break "$main_at"
kill "$sim_pid"
wait "$sim_pid" || true
echo "== rq36sim ended: $(cat <&4)"
exec 4<&-
