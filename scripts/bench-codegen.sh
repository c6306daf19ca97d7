#!/usr/bin/env bash
# Code size and speed of tamsk's code against SDCC's, program by program over tests/programs
# (SMALL model, the default OPTIMIZE level): the bytes of the program module's own code and
# constants, and the clock ticks s51 counts for the whole run. Prints one row per program, the
# totals over the programs both roads built and ran, and the two ratios tamsk/SDCC (goal: at most
# 0.70 each). A program a road cannot build or run shows "-" and is left out of the totals (a
# tamsk program that compiles but does not link or run shows its bytes without ticks).
#
#   scripts/bench-codegen.sh [--model small|compact|large]
#
# Tools come from the environment as for tests/programs/run.sh (TAMSK, FENNIC, TAMSKLIB, SDCC,
# S51, SREC_CAT); TAMSK and FENNIC default to build/test, TAMSKLIB to build/test/runtime.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
programs="$root/tests/programs"
model=small
[ "${1:-}" = --model ] && model="$2"
export TAMSK="${TAMSK:-$root/build/test/compiler/tamsk}"
export FENNIC="${FENNIC:-$root/build/test/linker/fennic}"
export TAMSKLIB="${TAMSKLIB:-$root/build/test/runtime}"
omfdump="${OMFDUMP:-$root/build/test/tools/omfdump}"

work="$(mktemp -d "${TMPDIR:-/tmp}/bench-codegen-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Bytes of code and constants in an SDCC object: its code-space areas (sizes in hex).
sdcc_bytes() {
    local n=0 tag area word size rest
    while read -r tag area word size rest; do
        [ "$tag" = A ] && [ "$word" = size ] || continue
        case "$area" in CSEG | CONST | HOME) n=$((n + 16#$size)) ;; esac
    done <"$1"
    echo "$n"
}

# Bytes of code and constants in a tamsk object module: its content records.
tamsk_bytes() {
    "$omfdump" "$1" | awk '/CONTENT/ { sub(/.*data=/, ""); n += length($0) / 2 } END { print n + 0 }'
}

# The clock ticks of a run of the program (s51 counts them when the program stops itself).
ticks() {
    printf 'run\nquit\n' | timeout 60 "${S51:-s51}" -t 8052 -I "if=xram[0xffff]" "$1" 2>/dev/null |
        awk '/Simulated [0-9]+ ticks/ { print $2 }' | tail -1
}

printf '%-18s %10s %10s %12s %12s\n' program sdcc-bytes tamsk-bytes sdcc-ticks tamsk-ticks
sb=0 tb=0 sc=0 tc=0
for source in "$programs"/*.c; do
    name="$(basename "$source" .c)"
    row=()
    for road in sdcc tamsk; do
        dir="$work/$road-$name"
        object="$dir/$name.OBJ" hex="$dir/$name.hex"
        [ "$road" = sdcc ] && object="$dir/$name.rel" hex="$dir/$name.ihx"
        if "$programs/run.sh" --road "$road" --model "$model" --keep "$dir" "$source" >/dev/null 2>&1 &&
            [ -f "$object" ]; then
            if [ "$road" = sdcc ]; then bytes=$(sdcc_bytes "$object"); else bytes=$(tamsk_bytes "$object"); fi
            row+=("$bytes" "$(ticks "$hex")")
        elif [ "$road" = tamsk ] && mkdir -p "$dir/alone" && cp "$source" "$dir/alone/" &&
            (cd "$dir/alone" && "$TAMSK" "$name.c" "$(tr a-z A-Z <<<"$model")" "INCDIR($programs/support)") \
                >/dev/null 2>&1; then
            # The program compiles but its run does not: its bytes alone, without a tick count.
            row+=("$(tamsk_bytes "$dir/alone/$name.OBJ")" -)
        else
            row+=(- -)
        fi
    done
    printf '%-18s %10s %10s %12s %12s\n' "$name" "${row[0]}" "${row[2]}" "${row[1]}" "${row[3]}"
    if [ "${row[0]}" != - ] && [ "${row[2]}" != - ] && [ -n "${row[1]}" ] && [ "${row[3]:--}" != - ]; then
        sb=$((sb + row[0])) tb=$((tb + row[2])) sc=$((sc + row[1])) tc=$((tc + row[3]))
    fi
done
printf '%-18s %10s %10s %12s %12s\n' total "$sb" "$tb" "$sc" "$tc"
if [ "$sb" -gt 0 ] && [ "$sc" -gt 0 ]; then
    awk -v a="$tb" -v b="$sb" -v c="$tc" -v d="$sc" \
        'BEGIN { printf "tamsk/SDCC: bytes %.2f, ticks %.2f (goal: at most 0.70 each)\n", a / b, c / d }'
else
    echo "tamsk/SDCC: no program was built and run by both roads"
fi
