#!/usr/bin/env bash
# Code size and speed of tamsk's code (default OPTIMIZE level) against SDCC's (default options),
# program by program over tests/programs, each built by both roads of tests/programs/run.sh and
# run in s51. Per program it prints, each with the ratio tamsk / SDCC:
# - code: the bytes of the program module's own code and constants (tamsk: the content records of
#   its object module; SDCC: the CSEG, CONST and HOME areas of its .rel);
# - image: the data bytes of the whole Intel HEX (the program, the support modules, the run-time routines and
#   the start-up);
# - cycles: the simulated machine cycles from main's entry to the program's stop (the checks and
#   the serial output; the start-up, which clears different amounts of RAM, is left out).
# Then the totals over the programs that both roads built and ran right, and the ratios against
# the goal (code and cycles at most 0.70 of SDCC's each). A program that a road cannot build, or
# that prints a wrong result (a known failure included), shows "-" and is left out of the totals;
# a tamsk program that compiles but does not link or run right shows its code bytes alone; the
# programs that SDCC cannot compile are named below the totals. The script exits 1 when the goal is
# missed or the run failed (a road failed a program other than as its known failures list or as
# SDCC's failure to compile it, or s51 gave no cycle count), 2 when the tool chain is missing.
#
#   scripts/bench-codegen.sh [--model small|compact|large] [BUILD] [PROGRAM.c...]
#
# BUILD is the build folder (default build/test) that gives TAMSK, FENNIC, TAMSKLIB, omflib and
# omfdump, unless the environment names them (TAMSK, FENNIC, TAMSKLIB, OMFLIB, OMFDUMP; SDCC, S51
# and SREC_CAT as for run.sh). Needs sdcc, s51 and srec_cat (scripts/install-deps.sh).
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
programs_dir="$root/tests/programs"
model=small
if [ "${1:-}" = --model ]; then
    model="${2:-}"
    shift 2 || true
fi
case "$model" in small|compact|large) ;; *) sed -n 19p "$0" >&2; exit 2 ;; esac
build="$root/build/test"
if [ $# -gt 0 ] && [[ "$1" != *.c ]]; then
    build="$(cd "$1" 2>/dev/null && pwd)" || { echo "no build folder $1" >&2; exit 2; }
    shift
fi
export TAMSK="${TAMSK:-$build/bin/tamsk}" FENNIC="${FENNIC:-$build/bin/fennic}" JVHEXO="${JVHEXO:-$build/bin/jvHexo}"
export TAMSKLIB="${TAMSKLIB:-$build/lib}" OMFLIB="${OMFLIB:-$build/bin/omflib}"
omfdump="${OMFDUMP:-$build/bin/omfdump}"
[ -x "$TAMSK" ] && [ -x "$FENNIC" ] && [ -x "$OMFLIB" ] && [ -x "$omfdump" ] && [ -f "$TAMSKLIB/TAMSKS.LIB" ] ||
    { echo "no tool chain in $build (build it, or name the build folder)" >&2; exit 2; }

# The goal: tamsk's code and cycles at most this share of SDCC's.
goal=0.70

programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$programs_dir"/*.c)

work="$(mktemp -d "${TMPDIR:-/tmp}/bench-codegen-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Bytes of code and constants in an SDCC object: its code-space areas (sizes in hex).
sdcc_code_bytes() {
    local n=0 tag area word size rest
    while read -r tag area word size rest; do
        [ "$tag" = A ] && [ "$word" = size ] || continue
        case "$area" in CSEG | CONST | HOME) n=$((n + 16#$size)) ;; esac
    done <"$1"
    echo "$n"
}

# Bytes of code and constants in a tamsk object module: its content records.
tamsk_code_bytes() {
    "$omfdump" "$1" | awk '/CONTENT/ { sub(/.*data=/, ""); n += length($0) / 2 } END { print n + 0 }'
}

# The data bytes of an Intel HEX file.
hex_bytes() {
    awk '/^:/ && substr($0, 8, 2) == "00" { n += ("0x" substr($0, 2, 2)) + 0 } END { print n + 0 }' "$1"
}

# Machine cycles (12 oscillator ticks each) from main's first instruction (at address $2, hex)
# until the program stops the simulator: s51 stops at a breakpoint on main, then runs on, and
# reports the ticks of each run; its console is a FIFO held open meanwhile.
sim_cycles() {
    local hex=$1 main=$2 dir
    [ -n "$main" ] || return 0
    dir=$(mktemp -d "$work/sim-XXXXXX")
    mkfifo -m 600 "$dir/console"
    exec 4<>"$dir/console"
    "${S51:-s51}" -t 8052 -S "in=/dev/null,out=$dir/out" -I "if=xram[0xffff]" "$hex" <&4 >"$dir/log" 2>&1 &
    local pid=$! runs
    printf 'break 0x%s\nrun\n' "$main" >&4
    for runs in 1 2; do
        for _ in $(seq 300); do
            # The log appears once s51 has started.
            [ "$(grep -c 'Simulated [0-9]* ticks' "$dir/log" 2>/dev/null || true)" -ge "$runs" ] 2>/dev/null && break
            sleep 0.1
        done
        [ "$runs" = 1 ] && echo run >&4
    done
    echo quit >&4
    wait "$pid" 2>/dev/null
    exec 4>&-
    local ticks
    ticks=$(sed -n 's/.*Simulated \([0-9]*\) ticks.*/\1/p' "$dir/log" | sed -n 2p)
    [ -n "$ticks" ] && echo $((ticks / 12))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b ? a / b : 0 }'; }

# Builds and runs the program on a road into $work/ROAD-NAME; true when it printed the expected
# text. A run that passes only as a known failure printed a wrong one; any other failure is a
# failed run of the benchmark, counted in $failed_runs.
# A program that the reference compiler itself cannot compile (SDCC stops with an error or
# crashes) is no failed run: it is left out, named in $left_out.
runs_right() {
    local road=$1 source=$2 dir=$3 output status
    output=$("$programs_dir/run.sh" --road "$road" --model "$model" --keep "$dir" "$source" 2>&1)
    status=$?
    if [ "$status" -eq 2 ] && [ "$road" = sdcc ] && [[ "$output" == *": sdcc failed"* ]]; then
        left_out+=("$(basename "$source" .c)")
        return 1
    fi
    if [ "$status" -ne 0 ]; then
        echo "$road road: $output" | head -5 >&2
        failed_runs=$((failed_runs + 1))
        return 1
    fi
    [[ "$output" != *known* ]]
}

row_format='%-18s %7s %7s %5s %7s %7s %5s %10s %10s %5s\n'
printf "$row_format" program "tamsk" "SDCC" ratio "tamsk" "SDCC" ratio "tamsk" "SDCC" ratio
printf "$row_format" "" "code" "code" "" "image" "image" "" "cycles" "cycles" ""
total_tc=0 total_sc=0 total_ti=0 total_si=0 total_ty=0 total_sy=0 unmeasured=0 failed_runs=0
left_out=()
for source in "${programs[@]}"; do
    name="$(basename "$source" .c)"
    t="$work/tamsk-$name" s="$work/sdcc-$name"
    sc=- si=- sy=- tc=- ti=- ty=-
    if runs_right sdcc "$source" "$s"; then
        sc=$(sdcc_code_bytes "$s/$name.rel")
        si=$(hex_bytes "$s/$name.ihx")
        sy=$(sim_cycles "$s/$name.ihx" "$(sed -n 's/^C: *\([0-9A-F]*\) *_main .*/\1/p' "$s/$name.map" | head -1)")
    fi
    if runs_right tamsk "$source" "$t"; then
        tc=$(tamsk_code_bytes "$t/$name.OBJ")
        ti=$(hex_bytes "$t/$name.hex")
        # main's address: the base of its code segment in fennic's map.
        ty=$(sim_cycles "$t/$name.hex" \
            "$(tr -d '\r' <"$t/$name.M51" | sed -n 's/.*CODE *\([0-9A-F]*\)H .*?PR?MAIN?[^ ]*$/\1/p' | head -1)")
    elif [ -f "$t/$name.OBJ" ]; then
        tc=$(tamsk_code_bytes "$t/$name.OBJ")
    fi
    # A program that both roads ran right but whose cycles s51 did not report is a failed
    # measurement, not a program to leave out.
    if [ "$sc" != - ] && [ "$ti" != - ] && { [ -z "$sy" ] || [ -z "$ty" ]; }; then
        unmeasured=$((unmeasured + 1))
    fi
    sy=${sy:--} ty=${ty:--}
    if [ "$sy" != - ] && [ "$ty" != - ]; then
        printf "$row_format" "$name" "$tc" "$sc" "$(ratio "$tc" "$sc")" "$ti" "$si" "$(ratio "$ti" "$si")" \
            "$ty" "$sy" "$(ratio "$ty" "$sy")"
        total_tc=$((total_tc + tc)) total_sc=$((total_sc + sc)) total_ti=$((total_ti + ti))
        total_si=$((total_si + si)) total_ty=$((total_ty + ty)) total_sy=$((total_sy + sy))
    else
        printf "$row_format" "$name" "$tc" "$sc" - "$ti" "$si" - "$ty" "$sy" -
    fi
done
printf "$row_format" total "$total_tc" "$total_sc" "$(ratio "$total_tc" "$total_sc")" \
    "$total_ti" "$total_si" "$(ratio "$total_ti" "$total_si")" \
    "$total_ty" "$total_sy" "$(ratio "$total_ty" "$total_sy")"
[ ${#left_out[@]} -eq 0 ] || echo "left out, SDCC cannot compile them: ${left_out[*]}"
if [ "$failed_runs" -gt 0 ]; then
    echo "tamsk/SDCC: $failed_runs run(s) failed that are not known failures of their road"
    exit 1
fi
if [ "$unmeasured" -gt 0 ]; then
    echo "tamsk/SDCC: the cycles of $unmeasured program(s) that ran right could not be measured"
    exit 1
fi
if [ "$total_sc" -eq 0 ] || [ "$total_sy" -eq 0 ]; then
    echo "tamsk/SDCC: no program was built and run right by both roads"
    exit 1
fi
code_ratio=$(ratio "$total_tc" "$total_sc")
cycles_ratio=$(ratio "$total_ty" "$total_sy")
if awk -v c="$code_ratio" -v y="$cycles_ratio" -v g="$goal" 'BEGIN { exit !(c <= g && y <= g) }'; then
    echo "tamsk/SDCC: code $code_ratio, cycles $cycles_ratio: goal met (at most $goal each)"
else
    echo "tamsk/SDCC: code $code_ratio, cycles $cycles_ratio: GOAL MISSED (at most $goal each)"
    exit 1
fi
