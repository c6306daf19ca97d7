#!/usr/bin/env bash
# Builds one self-checking program with a compiler road, runs it in the s51 simulator and compares
# what it printed with PROGRAM.expected (lines starting with '#' are remarks and not compared).
#
#   run.sh [--road sdcc|tamsk] [--model small|compact|large] [--opt N] [--emphasis size|speed]
#          [--link CONTROL]... [--keep DIR] [--timeout SECONDS] [--compile-only] PROGRAM.c
#
# Roads:
#   sdcc   SDCC from Debian, the stand-in and second opinion: sdcc -mmcs51 --fsigned-char and
#          --model-small, --model-medium (for compact: pdata by default) or --model-large.
#   tamsk  tamsk PROGRAM.c MODEL [OPTIMIZE(N)] (and the support modules likewise, made into the
#          library PROGIO.LIB by omflib) -> fennic PROGRAM.OBJ,PROGIO.LIB TO PROGRAM NOAMAKE
#          RAMSIZE(256) [PDATA(0) XDATA(100H) in COMPACT] -> srec_cat PROGRAM -aomf -o PROGRAM.hex
#          -intel. Needs TAMSK, FENNIC, OMFLIB and TAMSKLIB. The library links only the support
#          modules a program calls. --emphasis adds SIZE or SPEED to the OPTIMIZE control
#          (OPTIMIZE(N,SIZE), or OPTIMIZE(SIZE) at the default level); without it tamsk's default
#          emphasis holds.
# --link gives fennic a further control on the tamsk road (NOOVERLAY: every function's local data
# apart, the same results expected). PROGRAM.link, when present, holds the controls of the
# program's own link on the tamsk road (lines starting with '#' are comments), as a user states
# what the linker cannot see, such as the calls through function pointers with OVERLAY; they are
# left out of a NOOVERLAY link.
# --compile-only stops after compiling (the program and the support modules must compile without a
# warning):
# it keeps the sources acceptable to tamsk's front end before its code generator exists.
# Tools come from the environment: SDCC, S51, SREC_CAT, TAMSK, FENNIC, OMFLIB (default: from PATH).
#
# A check that a road gets wrong is listed in ROAD-known-failures beside this script (sdcc or
# tamsk): the run then passes when exactly the listed checks fail, and fails when they pass (remove
# the entry then); "(wrong output)" stands for an output that differs otherwise.
# Exit code: 0 passed (or failed as known), 1 wrong output, 2 build or usage error.
set -euo pipefail

# The support modules of support/ (prog.h): output and checks, the float check, cycle counting.
support_modules=(progio progfloat progcycles)

here="$(cd "$(dirname "$0")" && pwd)"
road=sdcc
model=small
opt=
emphasis=
keep=
timeout_s=30
compile_timeout_s=60
compile_only=
link_controls=()

usage() {
    sed -n '4,5p' "$0" >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
    --road) road="$2"; shift 2 ;;
    --model) model="$2"; shift 2 ;;
    --opt) opt="$2"; shift 2 ;;
    --emphasis) emphasis="$2"; shift 2 ;;
    --link) link_controls+=("$2"); shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --timeout) timeout_s="$2"; shift 2 ;;
    --compile-only) compile_only=1; shift ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -eq 1 ] || usage
source_file="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
name="$(basename "$source_file" .c)"
expected="${source_file%.c}.expected"
[ -f "$source_file" ] && [ -f "$expected" ] || { echo "no $source_file or $expected" >&2; exit 2; }
case "$model" in small|compact|large) ;; *) usage ;; esac
case "$emphasis" in ''|size|speed) ;; *) usage ;; esac

label="$name ($road, $model${opt:+, OPTIMIZE($opt)}${emphasis:+, $emphasis})"

if [ -n "$keep" ]; then
    mkdir -p "$keep"
    work="$(cd "$keep" && pwd)"
else
    work="$(mktemp -d "${TMPDIR:-/tmp}/program-$name-XXXXXX")"
    trap 'rm -rf "$work"' EXIT
fi
log="$work/build.log"
: >"$log"

fail_build() {
    echo "$label: $1" >&2
    cat "$log" >&2
    exit 2
}

build_sdcc() {
    local sdcc=(timeout "$compile_timeout_s" "${SDCC:-sdcc}") sdcc_model=$model
    [ "$model" = compact ] && sdcc_model=medium
    [ -z "$opt$emphasis" ] || fail_build "--opt and --emphasis are for the tamsk road"
    [ ${#link_controls[@]} -eq 0 ] || fail_build "--link is for the tamsk road"
    local flags=(-mmcs51 --fsigned-char "--model-$sdcc_model" "-I$here/support")
    local module
    for module in "${support_modules[@]}"; do
        (cd "$work" && "${sdcc[@]}" "${flags[@]}" -c "$here/support/$module.c" -o "$module.rel") >>"$log" 2>&1 ||
            fail_build "sdcc failed"
    done
    (cd "$work" && "${sdcc[@]}" "${flags[@]}" -c "$source_file" -o "$name.rel") >>"$log" 2>&1 ||
        fail_build "sdcc failed"
    [ -z "$compile_only" ] || exit 0
    (cd "$work" && "${sdcc[@]}" "${flags[@]}" "$name.rel" "${support_modules[@]/%/.rel}" -o "$name.ihx") \
        >>"$log" 2>&1 ||
        fail_build "sdcc failed to link"
    hex="$work/$name.ihx"
}

build_tamsk() {
    local tamsk=(timeout "$compile_timeout_s" "${TAMSK:-tamsk}")
    local fennic=(timeout "$compile_timeout_s" "${FENNIC:-fennic}") srec="${SREC_CAT:-srec_cat}"
    # support/include: the headers of the compiler's library that the programs include with <...>
    # (stand-ins, as tamsk passes their values).
    local controls=("${model^^}" "INCDIR($here/support,$here/support/include)")
    local level_and_emphasis="$opt${opt:+${emphasis:+,}}${emphasis^^}"
    [ -z "$level_and_emphasis" ] || controls+=("OPTIMIZE($level_and_emphasis)")
    local module
    cp "$source_file" "$work/$name.c"
    for module in "${support_modules[@]}"; do
        cp "$here/support/$module.c" "$work/$module.c"
        (cd "$work" && "${tamsk[@]}" "$module.c" "${controls[@]}") >>"$log" 2>&1 ||
            fail_build "tamsk failed (exit code 1 means warnings)"
    done
    (cd "$work" && "${tamsk[@]}" "$name.c" "${controls[@]}") >>"$log" 2>&1 ||
        fail_build "tamsk failed (exit code 1 means warnings)"
    [ -z "$compile_only" ] || exit 0
    (cd "$work" && "${OMFLIB:-omflib}" PROGIO.LIB "${support_modules[@]/%/.OBJ}") >>"$log" 2>&1 ||
        fail_build "omflib failed"
    [ -n "${TAMSKLIB:-}" ] || fail_build "TAMSKLIB must name the run-time library folder"
    export TAMSKLIB
    # NOAMAKE: srec_cat refuses the make-information records (70H) before the module header.
    # RAMSIZE(256): the simulated 8052 has 256 bytes of internal RAM.
    # The functions of the support modules linked that a program does not call give warning L16
    # (uncalled segment), so the link may end with warnings, but with no other warning.
    # COMPACT: the PDATA reentrant stack grows down from the top of the PDATA page (?C_PBP = 0),
    # so the XDATA segments go behind that page (PDATA(0) XDATA(100H)); placed right behind the
    # PDATA segments, in the page, they lie under the stack.
    [ "$model" = compact ] && link_controls=("PDATA(0)" "XDATA(100H)" ${link_controls[@]+"${link_controls[@]}"})
    local status=0 program_controls=()
    if [ -f "${source_file%.c}.link" ] && [[ " ${link_controls[*]-} " != *" NOOVERLAY "* ]]; then
        while IFS= read -r line; do
            case "$line" in '#'* | '') ;; *) program_controls+=("$line") ;; esac
        done <"${source_file%.c}.link"
    fi
    (cd "$work" && "${fennic[@]}" "$name.OBJ,PROGIO.LIB" TO "$name" NOAMAKE "RAMSIZE(256)" \
        ${program_controls[@]+"${program_controls[@]}"} ${link_controls[@]+"${link_controls[@]}"}) \
        >"$work/link.log" 2>&1 || status=$?
    cat "$work/link.log" >>"$log"
    if [ $status -gt 1 ] || grep '^\*\*\* WARNING L' "$work/link.log" | grep -qv '^\*\*\* WARNING L16:'; then
        fail_build "linking failed"
    fi
    (cd "$work" && "$srec" "$name" -aomf -o "$name.hex" -intel) >>"$log" 2>&1 || fail_build "srec_cat failed"
    hex="$work/$name.hex"
}

# The entries of ROAD-known-failures for this program, model (and level on the tamsk road, where
# the third column is a level 0 to 11, default or *, for both emphases, or LEVEL:size or
# LEVEL:speed for one of them).
known_failures() {
    local file="$here/$road-known-failures" level="${opt:-default}"
    [ -f "$file" ] || return 0
    awk -v p="$name" -v m="$model" -v l="$level" -v e="$emphasis" -v r="$road" '
        /^#/ || NF == 0 { next }
        $1 == p && ($2 == m || $2 == "*") &&
            (r != "tamsk" || $3 == l || $3 == "*" || (e != "" && ($3 == l ":" e || $3 == "*:" e))) {
            for (i = r == "tamsk" ? 3 : 2; i > 0; --i) sub(/^[ \t]*[^ \t]+[ \t]+/, "")
            print
        }' "$file"
}

case "$(known_failures)" in
"(does not build)")
    echo "$label: skipped, it does not build on this road yet ($road-known-failures)"
    exit 0
    ;;
"(runs away)")
    echo "$label: skipped, it does not stop on this road yet ($road-known-failures)"
    exit 0
    ;;
esac

case "$road" in
sdcc) build_sdcc ;;
tamsk) build_tamsk ;;
*) usage ;;
esac

# The simulator quits when its command console reads end of file, so its input is a FIFO that
# this script holds open for writing: the run ends only by the program's stop command (or the
# timeout, which means the program ran away).
out="$work/$name.out"
mkfifo -m 600 "$work/console"
exec 3<>"$work/console"
status=0
timeout "$timeout_s" "${S51:-s51}" -t 8052 -S "in=/dev/null,out=$out" -I "if=xram[0xffff]" -G "$hex" \
    <&3 >"$work/s51.log" 2>&1 || status=$?
exec 3>&-
if [ $status -ne 0 ]; then
    echo "$label: the simulator ended with status $status (124: timed out)" >&2
    [ -f "$out" ] && head -c 2000 "$out" >&2
    exit 1
fi
touch "$out"
grep -v '^#' "$out" >"$work/$name.compared" || true

if diff -q "$expected" "$work/$name.compared" >/dev/null; then
    if [ -n "$(known_failures)" ]; then
        echo "$label: passes now; remove its entries from $road-known-failures" >&2
        exit 1
    fi
    exit 0
fi

listed="$(known_failures | sort)"
# A known wrong output: the run passes while the output differs.
if [ "$listed" = "(wrong output)" ]; then
    echo "$label: differs from its expected output as known ($road-known-failures)"
    exit 0
fi
# Known failed checks: the FAIL lines must name exactly the listed checks, and everything else
# must be the expected text with its final "PASS n" turned into "FAIL k of n".
failing="$(sed -n '$!s/^FAIL \(.*\) got 0x[0-9A-F]* want 0x[0-9A-F]* line [0-9]*$/\1/p' \
    "$work/$name.compared" | sort)"
if [ -n "$listed" ] && [ "$listed" = "$failing" ]; then
    k=$(printf '%s\n' "$failing" | wc -l)
    if diff -q <(sed '$s/^PASS /FAIL '"$k"' of /' "$expected") \
        <(sed '$!{/^FAIL /d}' "$work/$name.compared") >/dev/null; then
        echo "$label: fails only the known failures ($road-known-failures):"
        printf '%s\n' "$failing" | sed 's/^/  /'
        exit 0
    fi
fi

echo "$label: output differs from $(basename "$expected")" >&2
diff -u "$expected" "$work/$name.compared" | head -c 4000 >&2 || true
exit 1
