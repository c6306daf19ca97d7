#!/usr/bin/env bash
# Builds one self-checking program with a compiler road, runs it in the s51 simulator and compares
# what it printed with PROGRAM.expected (lines starting with '#' are remarks and not compared).
#
#   run.sh [--road sdcc|tamsk] [--model small|compact|large] [--opt N] [--link CONTROL]...
#          [--keep DIR] [--timeout SECONDS] [--compile-only] PROGRAM.c
#
# Roads:
#   sdcc   SDCC from Debian, the stand-in and second opinion: sdcc -mmcs51 --fsigned-char and
#          --model-small, --model-medium (for compact: pdata by default) or --model-large.
#   tamsk  tamsk PROGRAM.c MODEL [OPTIMIZE(N)] -> fennic PROGRAM.OBJ,progio.OBJ TO PROGRAM NOAMAKE
#          RAMSIZE(256) ->
#          srec_cat PROGRAM -aomf -o PROGRAM.hex -intel. Needs TAMSK, FENNIC and TAMSKLIB.
# --link gives fennic a further control on the tamsk road (NOOVERLAY: every function's local data
# apart, the same results expected).
# --compile-only stops after compiling (the program and progio.c must compile without a warning):
# it keeps the sources acceptable to tamsk's front end before its code generator exists.
# Tools come from the environment: SDCC, S51, SREC_CAT, TAMSK, FENNIC (default: from PATH).
#
# A check that a road gets wrong is listed in ROAD-known-failures beside this script (sdcc or
# tamsk): the run then passes when exactly the listed checks fail, and fails when they pass (remove
# the entry then); "(wrong output)" stands for an output that differs otherwise.
# Exit code: 0 passed (or failed as known), 1 wrong output, 2 build or usage error.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
road=sdcc
model=small
opt=
keep=
timeout_s=30
compile_timeout_s=60
compile_only=
link_controls=()

usage() {
    sed -n '4,6p' "$0" >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
    --road) road="$2"; shift 2 ;;
    --model) model="$2"; shift 2 ;;
    --opt) opt="$2"; shift 2 ;;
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
    echo "$name ($road, $model${opt:+, OPTIMIZE($opt)}): $1" >&2
    cat "$log" >&2
    exit 2
}

build_sdcc() {
    local sdcc=(timeout "$compile_timeout_s" "${SDCC:-sdcc}") sdcc_model=$model
    [ "$model" = compact ] && sdcc_model=medium
    [ -z "$opt" ] || fail_build "--opt is for the tamsk road"
    [ ${#link_controls[@]} -eq 0 ] || fail_build "--link is for the tamsk road"
    local flags=(-mmcs51 --fsigned-char "--model-$sdcc_model" "-I$here/support")
    (cd "$work" && "${sdcc[@]}" "${flags[@]}" -c "$here/support/progio.c" -o progio.rel &&
        "${sdcc[@]}" "${flags[@]}" -c "$source_file" -o "$name.rel") >>"$log" 2>&1 ||
        fail_build "sdcc failed"
    [ -z "$compile_only" ] || exit 0
    (cd "$work" && "${sdcc[@]}" "${flags[@]}" "$name.rel" progio.rel -o "$name.ihx") >>"$log" 2>&1 ||
        fail_build "sdcc failed to link"
    hex="$work/$name.ihx"
}

build_tamsk() {
    local tamsk=(timeout "$compile_timeout_s" "${TAMSK:-tamsk}")
    local fennic=(timeout "$compile_timeout_s" "${FENNIC:-fennic}") srec="${SREC_CAT:-srec_cat}"
    local controls=("${model^^}" "INCDIR($here/support)")
    [ -z "$opt" ] || controls+=("OPTIMIZE($opt)")
    cp "$source_file" "$work/$name.c"
    cp "$here/support/progio.c" "$work/progio.c"
    (cd "$work" && "${tamsk[@]}" progio.c "${controls[@]}" &&
        "${tamsk[@]}" "$name.c" "${controls[@]}") \
        >>"$log" 2>&1 || fail_build "tamsk failed (exit code 1 means warnings)"
    [ -z "$compile_only" ] || exit 0
    [ -n "${TAMSKLIB:-}" ] || fail_build "TAMSKLIB must name the run-time library folder"
    export TAMSKLIB
    # NOAMAKE: srec_cat refuses the make-information records (70H) before the module header.
    # RAMSIZE(256): the simulated 8052 has 256 bytes of internal RAM.
    # The functions of progio.c that a program does not call give warning L16 (uncalled segment),
    # so the link may end with warnings, but with no other warning.
    local status=0
    (cd "$work" && "${fennic[@]}" "$name.OBJ,progio.OBJ" TO "$name" NOAMAKE "RAMSIZE(256)" \
        ${link_controls[@]+"${link_controls[@]}"}) >"$work/link.log" 2>&1 ||
        status=$?
    cat "$work/link.log" >>"$log"
    if [ $status -gt 1 ] || grep '^\*\*\* WARNING L' "$work/link.log" | grep -qv '^\*\*\* WARNING L16:'; then
        fail_build "linking failed"
    fi
    (cd "$work" && "$srec" "$name" -aomf -o "$name.hex" -intel) >>"$log" 2>&1 || fail_build "srec_cat failed"
    hex="$work/$name.hex"
}

# The entries of ROAD-known-failures for this program, model (and level on the tamsk road, where
# the third column is 0, 3, default or *).
known_failures() {
    local file="$here/$road-known-failures" level="${opt:-default}"
    [ -f "$file" ] || return 0
    awk -v p="$name" -v m="$model" -v l="$level" -v r="$road" '
        /^#/ || NF == 0 { next }
        $1 == p && ($2 == m || $2 == "*") && (r != "tamsk" || $3 == l || $3 == "*") {
            for (i = r == "tamsk" ? 3 : 2; i > 0; --i) sub(/^[ \t]*[^ \t]+[ \t]+/, "")
            print
        }' "$file"
}
label="$name ($road, $model${opt:+, OPTIMIZE($opt)})"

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
