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
