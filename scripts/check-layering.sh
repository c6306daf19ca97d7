#!/usr/bin/env bash
# Fails when the compiler's ground (base/, target/) includes a header of a folder above it, when a
# compiler folder includes a folder above it in the compiler's order below (but for the admitted
# folder pairs), or when any compiler file includes a compiler header other than by its folder path
# ("base/arena.h").
# In the linker, it fails on an include of a folder above the including one (the order below) and
# on a linker header named without its folder.
# In the touch-key tool, it fails on an include of a folder above the including one (the order below)
# and on a touch-tool header named without its folder.
# In the target driver, it fails on an include of a folder above the including one (the order below;
# with no exception, no include cycle can run between the driver's folders), on a driver header
# named without its folder, and on a dialogs file that includes the board's router or a command set
# (the dialogs reach the board through the driver context's board session, context/board_session.h).
# Usage: scripts/check-layering.sh [compiler folder [linker folder [touch tool folder [driver folder]]]]
set -euo pipefail
COMPILER=${1:-"$(dirname "$0")/../compiler"}
LINKER=$(cd "${2:-"$(dirname "$0")/../linker"}" && pwd)
TOUCHTOOL=$(cd "${3:-"$(dirname "$0")/../touchtool"}" && pwd)
DRIVER=$(cd "${4:-"$(dirname "$0")/../driver"}" && pwd)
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

# A compiler header named without its folder would hide the direction of the dependency. One grep
# lists every include of a bare name; awk keeps those that name a header of a compiler folder.
bare_include='^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+"'
if ! find . -mindepth 2 -name '*.h' -printf '%f\n' | awk '
    FNR == NR { header[$0] = 1; next }
    {
      match($0, /include[[:space:]]+"[^"]+"/)
      name = substr($0, RSTART, RLENGTH); sub(/^include[[:space:]]+"/, "", name); sub(/"$/, "", name)
      if (!(name in header)) next
      print; if (!(name in named)) order[++count] = name; named[name] = 1
    }
    END {
      for (k = 1; k <= count; ++k) print "error: include \"" order[k] "\" by its folder path (lines above)"
      exit count > 0
    }' - <(grep -rnE --include='*.h' --include='*.cpp' --include='*.y' "$bare_include" . || true); then
  status=1
fi

# The linker's folders, highest first: a folder may include only the folders after it (and fennic.h).
# Pass 2 prints the symbol table's rows into the map while it rewrites the debug records; pass 1
# keeps the task records and the call references that the kernel and the call tree read after it.
LINKER_ORDER=(driver pass2 maplist overlay placement kernel banking pass1 objio tables base)
cd "$LINKER"
# One awk pass over every linker file checks both rules: an include of a folder above the file's own
# (files directly in an ordered folder), and a linker header named without its folder (every file,
# tests and fuzz targets too; a bare name of a file beside the includer is fine).
mapfile -t linker_files < <(find . \( -name '*.h' -o -name '*.cpp' \) -printf '%P\n' | sort)
if ! awk -v order="${LINKER_ORDER[*]}" \
    -v headers="$(find . -mindepth 2 -name '*.h' -printf '%P ' | sort)" \
    -v present="$(find . -type f -printf '%P ')" '
    BEGIN {
      n = split(order, folders, " "); for (k = 1; k <= n; ++k) rank[folders[k]] = k
      n = split(present, files, " "); for (k = 1; k <= n; ++k) exists[files[k]] = 1
      n = split(headers, known, " ")
      for (k = 1; k <= n; ++k) {
        base = known[k]; sub(/.*\//, "", base)
        by_base[base] = (base in by_base) ? by_base[base] " " known[k] : known[k]
      }
    }
    /^[[:space:]]*#[[:space:]]*include[[:space:]]+"/ {
      match($0, /include[[:space:]]+"[^"]+"/)
      header = substr($0, RSTART, RLENGTH); sub(/^include[[:space:]]+"/, "", header); sub(/"$/, "", header)
      dir = FILENAME; if (dir ~ /\//) sub(/\/[^\/]*$/, "", dir); else dir = "."
      if (header ~ /\//) {
        folder = header; sub(/\/.*/, "", folder)
        if ((dir in rank) && (folder in rank) && rank[folder] < rank[dir]) {
          print "linker/" FILENAME ": #include \"" header "\""
          print "error: linker/" dir "/ includes from " folder "/, a folder above it"
          failed = 1
        }
        next
      }
      if ((dir == "." ? header : dir "/" header) in exists) next
      if (!(header in by_base)) next
      m = split(by_base[header], named, " ")
      for (k = 1; k <= m; ++k) {
        print "linker/" FILENAME ": #include \"" header "\""
        print "error: include the linker header \"" header "\" by its folder path (\"" named[k] "\")"
        failed = 1
      }
    }
    END { exit failed }' "${linker_files[@]}"; then
  status=1
fi

# The touch-key tool's folders, highest first: a folder may include only the folders after it. The
# test and fuzz folders stand above the program's folders, which never include them; the window
# program (app/) takes the updater kit from the command line's folder (tkcore/); the core includes
# nothing of the tool above it. Every touch-tool header is named by its folder path below
# touchtool/ ("core/files.h"), so that the include line shows the direction.
TOUCHTOOL_ORDER=(app/tests tests fuzz app tkcore core)
cd "$TOUCHTOOL"
mapfile -t touchtool_files < <(find "${TOUCHTOOL_ORDER[@]}" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) | sort)
if ! awk -v order="${TOUCHTOOL_ORDER[*]}" \
    -v headers="$(find "${TOUCHTOOL_ORDER[@]}" -maxdepth 1 -name '*.h' | sort | tr '\n' ' ')" '
    BEGIN {
      n = split(order, folders, " "); for (k = 1; k <= n; ++k) rank[folders[k]] = k
      n = split(headers, known, " ")
      for (k = 1; k <= n; ++k) {
        path[known[k]] = 1
        base = known[k]; sub(/.*\//, "", base); folder_of[base] = known[k]
      }
    }
    /^[[:space:]]*#[[:space:]]*include[[:space:]]+"/ {
      match($0, /include[[:space:]]+"[^"]+"/)
      header = substr($0, RSTART, RLENGTH); sub(/^include[[:space:]]+"/, "", header); sub(/"$/, "", header)
      dir = FILENAME; sub(/\/[^\/]*$/, "", dir)
      if (header in folder_of) {
        print "touchtool/" FILENAME ":" FNR ": #include \"" header "\""
        print "error: include the touch-tool header \"" header "\" by its folder path (\"" folder_of[header] "\")"
        failed = 1
        next
      }
      if (!(header in path)) next
      folder = header
      sub(/\/[^\/]*$/, "", folder)
      if (rank[folder] < rank[dir]) {
        print "touchtool/" FILENAME ":" FNR ": #include \"" header "\""
        print "error: touchtool/" dir "/ includes from " folder "/, a folder above it"
        failed = 1
      }
    }
    END { exit failed }' "${touchtool_files[@]}"; then
  status=1
fi

# The driver's folders, highest first: a folder may include only the folders after it (the
# platform's headers and include/ stand below them all). dialogs/core is a folder of its own, below
# the Qt dialogs. The chip database reports by returning notices, the board code and the burn-file
# maker through the records the driver context hands them (emulink/driver_records.h).
DRIVER_ORDER=(hostapp uidrive dll probe sim standins fuzz dialogs host dialogs/core context emulink chipdb include)
cd "$DRIVER"
declare -A driver_rank
for k in "${!DRIVER_ORDER[@]}"; do driver_rank[${DRIVER_ORDER[$k]}]=$k; done
while IFS=: read -r file line text; do
  dir=${file%/*}
  [[ $text =~ \"(dialogs/core|[a-z_0-9]+)/ ]] || continue
  folder=${BASH_REMATCH[1]}
  own=${driver_rank[$dir]:--1}
  above=${driver_rank[$folder]:--1}
  [ "$own" -ge 0 ] && [ "$above" -ge 0 ] && [ "$above" -lt "$own" ] || continue
  echo "driver/$file:$line:$text"
  echo "error: driver/$dir/ includes from $folder/, a folder above it"
  status=1
done < <(for d in "${DRIVER_ORDER[@]}"; do
  find "$d" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) \
    -exec grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_0-9]+/' /dev/null {} + || true
done)

# Every driver header is named by its folder path below driver/ ("dialogs/core/debug_pages.h"), in
# every driver file (tests, fuzz targets and test tools too), so that the include line shows the
# direction. The host interface (include/) is the exception by design: hosts such as the touch-key
# tool name its header as "rq36_host_abi.h", its folder being their include path, and so does the
# driver.
mapfile -t driver_files < <(find . \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -printf '%P\n' | sort)
if ! awk -v headers="$(find . -name '*.h' -not -path './include/*' -printf '%P ' | sort)" '
    BEGIN {
      n = split(headers, known, " ")
      for (k = 1; k <= n; ++k) { base = known[k]; sub(/.*\//, "", base); folder_of[base] = known[k] }
    }
    /^[[:space:]]*#[[:space:]]*include[[:space:]]+"/ {
      match($0, /include[[:space:]]+"[^"]+"/)
      header = substr($0, RSTART, RLENGTH); sub(/^include[[:space:]]+"/, "", header); sub(/"$/, "", header)
      if (header in folder_of) {
        print "driver/" FILENAME ":" FNR ": #include \"" header "\""
        print "error: include the driver header \"" header "\" by its folder path (\"" folder_of[header] "\")"
        failed = 1
      }
    }
    END { exit failed }' "${driver_files[@]}"; then
  status=1
fi

# The dialogs (Qt pages and their window-free rules) never hold the board's router or a command set.
if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"emulink/(driver_router|board_link|jv_driver|jv_ice_usb|scsi_control|scsi_devices|ice_hid_device)\.h"' \
    dialogs/*.h dialogs/*.cpp dialogs/core/*.h dialogs/core/*.cpp; then
  echo "error: a dialog reaches the board past the driver context's board session (lines above)"
  status=1
fi

[ $status -eq 0 ] && echo "layering: the compiler's folders include only downwards (but for the admitted pairs), the linker's, the touch tool's and the driver's only downwards, each naming its headers by folder; the dialogs reach the board through the board session"
exit $status
