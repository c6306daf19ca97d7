#!/usr/bin/env bash
# Fails when the compiler's ground (base/, target/) includes a header of a folder above it, when a
# compiler folder includes a folder above it in the compiler's order below (but for the admitted
# folder pairs), or when any compiler file includes a compiler header other than by its folder path
# ("base/arena.h").
# In the linker, it fails on an include of a folder above the including one (the order below) and
# on a linker header named without its folder.
# Usage: scripts/check-layering.sh [compiler folder [linker folder]]
set -euo pipefail
COMPILER=${1:-"$(dirname "$0")/../compiler"}
LINKER=$(cd "${2:-"$(dirname "$0")/../linker"}" && pwd)
cd "$COMPILER"

GROUND=(base target)
ABOVE='module|preprocessor|parser|expressions|triples|optimiser|codegen|peephole|objout|backend|driver'
status=0

for dir in "${GROUND[@]}"; do
  [ -d "$dir" ] || continue
  if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($ABOVE)/" "$dir"/*.h "$dir"/*.cpp; then
    echo "error: the ground folder $dir/ includes a header from a folder above it (lines above)"
    status=1
  fi
done

# The compiler's folders, highest first: a folder may include only the folders after it. backend/
# sequences the back end's stages, so no stage includes it. The front end stands above the back
# end, which reads what the parser made only through the work files (triples/) and the module's
# tables (module/).
COMPILER_ORDER=(driver backend parser optimiser codegen objout peephole triples expressions preprocessor module target
  base)
# Upward includes that stay, as folder pairs (the including folder, the included one).
COMPILER_ADMITTED=(
  "base target"             # target/instructions.h numbers the mnemonics of base/asm_rec.h
  "preprocessor driver"     # #pragma lines and the DEFINE and INCDIR controls
  "parser driver"
  "optimiser parser"
  "codegen optimiser"
  "codegen parser"          # the symbol table's global names
  "objout optimiser"
  "objout parser"           # symbols, source files, tasks, initialiser records, debug types
  "peephole codegen"
  "peephole objout"
  "triples parser"
  "expressions parser"
  "expressions triples"
)
declare -A compiler_rank admitted
for k in "${!COMPILER_ORDER[@]}"; do compiler_rank[${COMPILER_ORDER[$k]}]=$k; done
for pair in "${COMPILER_ADMITTED[@]}"; do admitted[$pair]=1; done
while IFS=: read -r file line text; do
  dir=${file%%/*}
  [[ $text =~ \"([a-z_0-9]+)/ ]] || continue
  folder=${BASH_REMATCH[1]}
  own=${compiler_rank[$dir]:--1}
  above=${compiler_rank[$folder]:--1}
  [ "$above" -ge 0 ] && [ "$above" -lt "$own" ] || continue
  [ -n "${admitted["$dir $folder"]:-}" ] && continue
  echo "compiler/$file:$line:$text"
  echo "error: compiler/$dir/ includes from $folder/, a folder above it"
  status=1
done < <(find "${COMPILER_ORDER[@]}" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' -o -name '*.y' \) \
  -exec grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_0-9]+/' /dev/null {} +)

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

[ $status -eq 0 ] && echo "layering: the compiler's and the linker's folders include only downwards (but for the admitted pairs)"
exit $status
