#!/usr/bin/env bash
# Fails when the compiler's ground (base/, target/) includes a header of a folder above it, when a
# stage folder includes backend/ (which sequences the stages, so only driver/ stands above it), or
# when any compiler file includes a compiler header other than by its folder path ("base/arena.h").
# In the linker, it fails on an include of a folder above the including one (the order below) and
# on a linker header named without its folder.
# Usage: scripts/check-layering.sh [compiler folder [linker folder]]
set -euo pipefail
COMPILER=${1:-"$(dirname "$0")/../compiler"}
LINKER=$(cd "${2:-"$(dirname "$0")/../linker"}" && pwd)
cd "$COMPILER"

GROUND=(base target)
ABOVE='preprocessor|parser|expressions|triples|optimiser|codegen|peephole|objout|backend|driver'
# The folders below backend/, which sequences the back end's stages (only driver/ stands above it).
BELOW_BACKEND=(base target preprocessor parser expressions triples optimiser codegen peephole objout)
status=0

for dir in "${GROUND[@]}"; do
  [ -d "$dir" ] || continue
  if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($ABOVE)/" "$dir"/*.h "$dir"/*.cpp; then
    echo "error: the ground folder $dir/ includes a header from a folder above it (lines above)"
    status=1
  fi
done

for dir in "${BELOW_BACKEND[@]}"; do
  [ -d "$dir" ] || continue
  if grep -rnE --include='*.h' --include='*.cpp' --include='*.y' \
       "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"backend/" "$dir"; then
    echo "error: $dir/ includes backend/, which stands above every stage (lines above)"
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

# The linker's folders, highest first: a folder may include only the folders after it (and fennic.h).
LINKER_ORDER=(driver maplist pass2 overlay placement kernel banking pass1 objio tables base)
# Upward includes that stay, each a callback of pass 1 or pass 2 into the stage whose record it
# reads: pass 1 hands task records to the kernel and call references to the call tree, pass 2
# prints the symbol-table rows while it rewrites the debug records.
LINKER_ADMITTED=(
  "pass1/pass1.cpp kernel/tasks.h"
  "pass1/pass1.cpp overlay/call_tree.h"
  "pass2/debug_records.cpp maplist/symbol_table.h"
)
rank_of() {
  local k
  for k in "${!LINKER_ORDER[@]}"; do [ "${LINKER_ORDER[$k]}" = "$1" ] && { echo "$k"; return; }; done
  echo -1
}
cd "$LINKER"
mapfile -t linker_headers < <(find . -mindepth 2 -name '*.h' -printf '%P\n' | sort)
for dir in "${LINKER_ORDER[@]}"; do
  own=$(rank_of "$dir")
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [ -f "$file" ] || continue
    while IFS= read -r header; do
      folder=${header%%/*}
      above=$(rank_of "$folder")
      [ "$above" -ge 0 ] && [ "$above" -lt "$own" ] || continue
      [[ " ${LINKER_ADMITTED[*]/%/;} " == *" $file $header;"* ]] && continue
      echo "linker/$file: #include \"$header\""
      echo "error: linker/$dir/ includes from $folder/, a folder above it"
      status=1
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
  done
done
# A linker header named without its folder, from any other folder (tests and fuzz targets too).
while IFS= read -r file; do
  dir=$(dirname "$file")
  while IFS= read -r header; do
    [ -f "$dir/$header" ] && continue
    for known in "${linker_headers[@]}"; do
      if [ "$(basename "$known")" = "$header" ]; then
        echo "linker/$file: #include \"$header\""
        echo "error: include the linker header \"$header\" by its folder path (\"$known\")"
        status=1
      fi
    done
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"/]+)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

[ $status -eq 0 ] && echo "layering: the ground includes nothing above it, no stage includes backend/; the linker's folders include only downwards"
exit $status
