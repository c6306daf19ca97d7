#!/usr/bin/env bash
# CI: builds the tool chain with AddressSanitizer and UndefinedBehaviorSanitizer (build/test) and
# runs the tests, the fuzz targets' seeds among them, in about 14 minutes on two cores; then builds
# the fuzz targets with clang and libFuzzer (build/fuzz) and fuzzes each for a few seconds, about 2
# minutes more (5 when ccache holds none of their objects); then builds every program and library
# with clang (build/clang, scripts/clang-build.sh: about 8 minutes of one core's time, 4 on two
# cores, less when ccache holds its objects). The large
# matrices run as a rotating sample (every program and fixture, the model, the OPTIMIZE level and
# the emphasis rotating from day to day; the rotation is printed, -DTOOLCHAIN_ROTATION=N repeats
# it); scripts/test-full.sh runs them whole, with SDCC's road and long fuzzing. The programs the
# tests start run without AddressSanitizer's leak check (the unit tests keep it); test-full.sh
# checks them for leaks too. CMAKE_BUILD_PARALLEL_LEVEL, when set, bounds the jobs at once (the
# build's, the tests', the fuzz targets'); else each core takes one.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh

BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOOLCHAIN_SANITIZE=ON -DTOOLCHAIN_TOOL_LEAK_CHECK=OFF |
    { grep -F "Rotation" || true; }
cmake --build "$BUILD" --parallel "$jobs"
built=$SECONDS

status=0
# Two tests per job: the driver's tests wait more than they compute (s51 looks at its console
# input every 100 ms), and would hold a core's only slot idle.
ctest --test-dir "$BUILD" --output-on-failure --parallel "$((jobs * 2))" --label-exclude full || status=$?
tested=$SECONDS
# The fuzz targets built with clang and libFuzzer, each fuzzing a few seconds (its seeds replay in
# the tests above): a target that no longer builds with clang or starts fails CI.
FUZZ_JOBS=$jobs scripts/fuzz.sh --smoke || status=1
fuzzed=$SECONDS
# Every program and library built with clang too (build/clang), warnings as errors: what builds
# with gcc and breaks with clang fails CI. The tests stay gcc's.
CMAKE_BUILD_PARALLEL_LEVEL=$jobs scripts/clang-build.sh || status=1
echo "test.sh: build $(((built - start) / 60)) min $(((built - start) % 60)) s, tests $(((tested - built) / 60)) min" \
    "$(((tested - built) % 60)) s, fuzz targets $(((fuzzed - tested) / 60)) min $(((fuzzed - tested) % 60)) s," \
    "clang build $(((SECONDS - fuzzed) / 60)) min $(((SECONDS - fuzzed) % 60)) s," \
    "in all $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
exit $status
