#!/usr/bin/env bash
# Fails when the compiler's ground (base/, target/) includes a header of a folder above it, or when
# any compiler file includes a compiler header other than by its folder path ("base/arena.h").
# Usage: scripts/check-layering.sh [compiler folder]
set -euo pipefail
COMPILER=${1:-"$(dirname "$0")/../compiler"}
cd "$COMPILER"

GROUND=(base target)
ABOVE='preprocessor|parser|expressions|triples|optimiser|codegen|peephole|objout|driver'
status=0

for dir in "${GROUND[@]}"; do
  [ -d "$dir" ] || continue
  if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($ABOVE)/" "$dir"/*.h "$dir"/*.cpp; then
    echo "error: the ground folder $dir/ includes a header from a folder above it (lines above)"
    status=1
  fi
done

# A compiler header named without its folder would hide the direction of the dependency.
mapfile -t headers < <(find . -mindepth 2 -name '*.h' -printf '%f\n' | sort -u)
for header in "${headers[@]}"; do
  if grep -rnE --include='*.h' --include='*.cpp' --include='*.y' \
       "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$header\"" .; then
    echo "error: include \"$header\" by its folder path (lines above)"
    status=1
  fi
done

[ $status -eq 0 ] && echo "layering: the ground includes nothing above it"
exit $status
