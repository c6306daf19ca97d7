#!/usr/bin/env bash
# Builds the tool chain (Release) and compiles the sample program, showing what the compiler wrote.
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
