#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz, through ccache where it is installed) and
# runs each for SECONDS (default 60) on its seeds, then prints one line per target: its name and
# the inputs it executed.
#   scripts/fuzz.sh [SECONDS]   fuzz each target from all its seeds, the corpus kept in
#                               build/fuzz/corpus/ from run to run
#   scripts/fuzz.sh --smoke     CI's check that every target builds and fuzzes: each for
#                               SMOKE_SECONDS from the first SMOKE_SEEDS files of each of its seed
#                               folders, in a corpus made afresh (libFuzzer runs every seed it is
#                               given before its time counts, and the front end's 570 take minutes;
#                               the test build replays them all)
# Exits non-zero when a target does not build, when a fuzzer finds a crash, a sanitizer report or a
# slow input, and when a target cannot start (a seed that is no folder, a corpus libFuzzer refuses,
# no run reported); the input that did it is left in build/fuzz/findings/ to be kept as a test
# fixture once mended. FUZZ_JOBS (default 4) bounds the build's parallel jobs and the targets
# fuzzing at once.
set -euo pipefail
cd "$(dirname "$0")/.."
SMOKE_SECONDS=3
SMOKE_SEEDS=16
smoke=0
if [ "${1:-}" = --smoke ]; then
  smoke=1
  SECONDS_EACH=$SMOKE_SECONDS
else
  SECONDS_EACH=${1:-60}
fi

scripts/install-deps.sh

BUILD=build/fuzz
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOOLCHAIN_FUZZ=ON -DTOOLCHAIN_TESTS=OFF "${launcher[@]}" >/dev/null
mapfile -t targets < <(cut -f1 "$BUILD/fuzzers.txt")
if ! cmake --build "$BUILD" --parallel "${FUZZ_JOBS:-4}" --target "${targets[@]}" >"$BUILD/build.log" 2>&1; then
  tail -n 40 "$BUILD/build.log"
  exit 1
fi

# Fuzzes one target (NAME BINARY SEED...) and leaves its outcome in $BUILD/NAME.outcome: its line
# of the summary, or FAILED and why.
fuzz_target() {
  local name=$1 binary=$2 corpus file count=0
  shift 2
  local seed_dirs=("$@")
  for seed in "${seed_dirs[@]}"; do
    if [ ! -d "$seed" ]; then
      echo "FAILED: $name: its seed $seed is no folder" >"$BUILD/$name.outcome"
      return
    fi
  done
  if [ $smoke = 1 ]; then
    # The sample, numbered: seed folders hold files of one name in several subfolders.
    corpus="$BUILD/smoke/$name"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    for seed in "${seed_dirs[@]}"; do
      while IFS= read -r file; do
        count=$((count + 1))
        cp "$file" "$corpus/$count-$(basename "$file")"
      done < <(find "$seed" -type f | LC_ALL=C sort | head -n "$SMOKE_SEEDS")
    done
    seed_dirs=()
  else
    corpus="$BUILD/corpus/$name"
    mkdir -p "$corpus"
  fi
  if ! "$binary" -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=2048 \
      -artifact_prefix="$BUILD/findings/$name-" -print_final_stats=1 \
      "$corpus" "${seed_dirs[@]}" >"$BUILD/$name.log" 2>&1; then
    { echo "FAILED: $name (see $BUILD/$name.log and $BUILD/findings/)"; tail -n 40 "$BUILD/$name.log"; } \
      >"$BUILD/$name.outcome"
    return
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/$name.log" | tail -n 1)
  if [ -z "$runs" ] || [ "$runs" -eq 0 ]; then
    echo "FAILED: $name ran no input (see $BUILD/$name.log)" >"$BUILD/$name.outcome"
    return
  fi
  echo "$name	$runs executions" >"$BUILD/$name.outcome"
}

# The targets fuzz side by side, FUZZ_JOBS at a time (each fuzzer takes one core).
mkdir -p "$BUILD/findings"
names=()
running=0
while IFS=$'\t' read -r -a fields; do
  [ ${#fields[@]} -ge 2 ] || continue
  names+=("${fields[0]}")
  rm -f "$BUILD/${fields[0]}.outcome"
  if [ $running -ge "${FUZZ_JOBS:-4}" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzzing ${fields[0]} for ${SECONDS_EACH}s"
  fuzz_target "${fields[@]}" &
  running=$((running + 1))
done <"$BUILD/fuzzers.txt"
wait
status=0
for name in "${names[@]}"; do
  if [ ! -f "$BUILD/$name.outcome" ] || grep -q '^FAILED' "$BUILD/$name.outcome"; then
    status=1
  fi
  cat "$BUILD/$name.outcome" 2>/dev/null || echo "FAILED: $name left no outcome"
done
exit $status
