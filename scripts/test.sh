#!/usr/bin/env bash
# Builds the tool chain with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOOLCHAIN_SANITIZE=ON >/dev/null
cmake --build "$BUILD" --parallel

# A short run of every libFuzzer target (longer by hand: scripts/fuzz.sh SECONDS).
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)"
