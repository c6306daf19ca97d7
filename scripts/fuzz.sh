#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60) on its seeds, then
# prints one line per target: its name and the inputs it executed.
# Exits non-zero when a fuzzer finds a crash, a sanitizer report or a slow input, and when a target
# cannot start (a seed that is no folder, a corpus libFuzzer refuses, no run reported); the input
# that did it is left in build/fuzz/findings/ to be kept as a test fixture once mended.
# FUZZ_JOBS (default 4) bounds the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}

scripts/install-deps.sh

BUILD=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOOLCHAIN_FUZZ=ON -DTOOLCHAIN_TESTS=OFF >/dev/null
mapfile -t targets < <(cut -f1 "$BUILD/fuzzers.txt")
if ! cmake --build "$BUILD" --parallel "${FUZZ_JOBS:-4}" --target "${targets[@]}" >"$BUILD/build.log" 2>&1; then
  tail -n 40 "$BUILD/build.log"
  exit 1
fi

mkdir -p "$BUILD/findings"
status=0
summary=()
while IFS=$'\t' read -r -a fields; do
  [ ${#fields[@]} -ge 2 ] || continue
  name=${fields[0]}
  binary=${fields[1]}
  seed_dirs=("${fields[@]:2}")
  for seed in "${seed_dirs[@]}"; do
    if [ ! -d "$seed" ]; then
      echo "FAILED: $name: its seed $seed is no folder"
      status=1
      continue 2
    fi
  done
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${SECONDS_EACH}s"
  if ! "$binary" -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=2048 \
      -artifact_prefix="$BUILD/findings/$name-" -print_final_stats=1 \
      "$corpus" "${seed_dirs[@]}" >"$BUILD/$name.log" 2>&1; then
    echo "FAILED: $name (see $BUILD/$name.log and $BUILD/findings/)"
    tail -n 40 "$BUILD/$name.log"
    status=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/$name.log" | tail -n 1)
  if [ -z "$runs" ] || [ "$runs" -eq 0 ]; then
    echo "FAILED: $name ran no input (see $BUILD/$name.log)"
    status=1
    continue
  fi
  summary+=("$name	$runs executions")
done <"$BUILD/fuzzers.txt"
printf '%s\n' "${summary[@]}"
exit $status
