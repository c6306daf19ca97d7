#!/usr/bin/env bash
# Everything CI leaves out (hours, not run by CI): the tests' whole matrices (every program and
# fixture in every model at every level and extended mode, the operator corpus's every dispatch
# cell, the whole census of C forms of tests/census), SDCC's road of the simulator programs, every
# program at every OPTIMIZE level with both emphases (tests/programs/run-all.sh), each fuzz target
# for FUZZ_SECONDS (default 600), and AddressSanitizer's leak check in every program the tests
# start. CMAKE_BUILD_PARALLEL_LEVEL, when set, bounds the jobs at once; else each core takes one.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh

BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOOLCHAIN_SANITIZE=ON -DTOOLCHAIN_TOOL_LEAK_CHECK=ON >/dev/null
cmake --build "$BUILD" --parallel "$jobs"

status=0
TOOLCHAIN_TEST_FULL=1 ctest --test-dir "$BUILD" --output-on-failure --parallel "$jobs" || status=1
TAMSK=$PWD/$BUILD/bin/tamsk FENNIC=$PWD/$BUILD/bin/fennic OMFLIB=$PWD/$BUILD/bin/omflib JVHEXO=$PWD/$BUILD/bin/jvHexo \
    tests/programs/run-all.sh --road tamsk --levels "0 1 2 3 4 5 6 7 8 9 10 11 default" --emphasis "size speed" \
    -j "$jobs" || status=1
scripts/fuzz.sh "${FUZZ_SECONDS:-600}" || status=1
echo "test-full.sh: $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
exit $status
