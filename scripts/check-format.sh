#!/usr/bin/env bash
# Fails when a C or C++ file of compiler/, linker/, driver/, platform/, tools/, touchtool/ or tests/
# is not in the form .clang-format gives it (fixture sources under tests/fixtures, the simulator
# programs under tests/programs and tests/headers and the 8051 sources of touchtool/data are compiler
# inputs and keep their own form).
# Usage: scripts/check-format.sh [repository folder]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

command -v clang-format >/dev/null || { echo "clang-format not found (scripts/install-deps.sh installs it)" >&2; exit 1; }

mapfile -t files < <(find compiler linker driver platform tools touchtool tests -path touchtool/data -prune -o -path tests/fixtures -prune -o -path tests/programs -prune -o -path tests/headers -prune -o -path tools/tests/fixtures -prune -o \
                       \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sort)
if clang-format --dry-run --Werror "${files[@]}"; then
  echo "format: ${#files[@]} files in the form of .clang-format"
else
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi
