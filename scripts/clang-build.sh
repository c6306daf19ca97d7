#!/usr/bin/env bash
# Builds every program and library of the tree with clang (build/clang, through ccache where it is
# installed): the compiler, the linker, the driver with its hosts, simulator and Qt dialogs, the
# touch-key tool with Palmora, and the tools, with the project's warnings as errors. CI's check that
# what gcc builds, clang builds too; the tests stay gcc's (build/test). Unoptimised and without
# debug information, as only compiling is checked. CMAKE_BUILD_PARALLEL_LEVEL, when set, bounds the
# jobs at once; else each core takes one.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD=build/clang
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=None -DTOOLCHAIN_TESTS=OFF \
  "${launcher[@]}" >/dev/null
if ! cmake --build "$BUILD" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$BUILD/build.log" 2>&1; then
  tail -n 40 "$BUILD/build.log"
  echo "clang-build: FAILED (see $BUILD/build.log)"
  exit 1
fi
echo "clang-build: every program and library built with $(clang --version | head -n 1)"
