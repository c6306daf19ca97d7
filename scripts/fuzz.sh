#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60) on its seeds.
# Exits non-zero when a fuzzer finds a crash, a sanitizer report or a slow input; the input that
# did it is left in build/fuzz/findings/ to be kept as a test fixture once mended.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}

scripts/install-deps.sh

BUILD=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOOLCHAIN_FUZZ=ON -DTOOLCHAIN_TESTS=OFF >/dev/null
if ! cmake --build "$BUILD" --parallel >"$BUILD/build.log" 2>&1; then
  tail -n 40 "$BUILD/build.log"
  exit 1
fi

mkdir -p "$BUILD/findings"
status=0
while IFS=$'\t' read -r name binary seeds; do
  [ -n "$name" ] || continue
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  read -r -a seed_dirs <<<"$seeds"
  echo "fuzzing $name for ${SECONDS_EACH}s"
  if ! "$binary" -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=2048 \
      -artifact_prefix="$BUILD/findings/$name-" -print_final_stats=0 \
      "$corpus" "${seed_dirs[@]}" >"$BUILD/$name.log" 2>&1; then
    echo "FAILED: $name (see $BUILD/$name.log and $BUILD/findings/)"
    tail -n 40 "$BUILD/$name.log"
    status=1
  fi
done <"$BUILD/fuzzers.txt"
exit $status
