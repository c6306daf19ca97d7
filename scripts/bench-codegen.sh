#!/usr/bin/env bash
# Compares the code tamsk generates at its default level with SDCC's (default options): each
# program of tests/programs is built by both roads of tests/programs/run.sh in SMALL and run in
# s51; the script prints per program the code bytes of the whole image (the data bytes of its
# Intel HEX: the program, progio.c, the run-time routines and the start-up) and the simulated
# machine cycles from main's entry to the program's stop (the checks and the serial output; the
# start-up, which clears different amounts of RAM, is left out), each with the ratio
# tamsk / SDCC, and the totals.
#
#   scripts/bench-codegen.sh [BUILD] [PROGRAM...]    (BUILD defaults to build/release)
#
# Programs that do not build on both roads, or print a wrong result on either, are listed as
# skipped and left out of the totals. Needs sdcc, s51 and srec_cat (scripts/install-deps.sh).
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
[ $# -gt 0 ] && shift
export TAMSK="$PWD/$build/compiler/tamsk" FENNIC="$PWD/$build/linker/fennic" TAMSKLIB="$PWD/$build/runtime"
[ -x "$TAMSK" ] && [ -x "$FENNIC" ] && [ -f "$TAMSKLIB/TAMSKS.LIB" ] ||
    { echo "no tool chain in $build (build it, or name the build folder)" >&2; exit 2; }

programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(tests/programs/*.c)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The data bytes of an Intel HEX file.
hex_bytes() {
    awk '/^:/ && substr($0, 8, 2) == "00" { n += ("0x" substr($0, 2, 2)) + 0 } END { print n + 0 }' "$1"
}

# Machine cycles (12 oscillator ticks each) from main's first instruction (at address $2, hex)
# until the program stops the simulator: s51 stops at a breakpoint on main, then runs on, and
# reports the ticks of each run; its console is a FIFO held open meanwhile.
sim_cycles() {
    local hex=$1 main=$2 dir
    dir=$(mktemp -d "$work/sim-XXXXXX")
    mkfifo -m 600 "$dir/console"
    exec 4<>"$dir/console"
    s51 -t 8052 -S "in=/dev/null,out=$dir/out" -I "if=xram[0xffff]" "$hex" <&4 >"$dir/log" 2>&1 &
    local pid=$! runs
    printf 'break 0x%s\nrun\n' "$main" >&4
    for runs in 1 2; do
        for _ in $(seq 300); do
            [ "$(grep -c 'Simulated [0-9]* ticks' "$dir/log")" -ge "$runs" ] && break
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

printf '%-18s %10s %10s %6s %12s %12s %6s\n' program "tamsk B" "SDCC B" ratio "tamsk cyc" "SDCC cyc" ratio
total_tb=0 total_sb=0 total_tc=0 total_sc=0
for program in "${programs[@]}"; do
    name=$(basename "$program" .c)
    # A run that passes only as a known failure (its output still wrong) is not compared.
    if ! tamsk_run=$(tests/programs/run.sh --road tamsk --model small --keep "$work/t-$name" "$program" 2>&1) ||
        [[ "$tamsk_run" == *known* ]] ||
        ! sdcc_run=$(tests/programs/run.sh --road sdcc --model small --keep "$work/s-$name" "$program" 2>&1) ||
        [[ "$sdcc_run" == *known* ]]; then
        printf '%-18s skipped (does not build or run right on both roads)\n' "$name"
        continue
    fi
    tb=$(hex_bytes "$work/t-$name/$name.hex")
    sb=$(hex_bytes "$work/s-$name/$name.ihx")
    # main's address: the base of its code segment in fennic's map, the symbol _main in SDCC's.
    tmain=$(tr -d '\r' <"$work/t-$name/$name.M51" | sed -n 's/.*CODE *\([0-9A-F]*\)H .*?PR?MAIN?[^ ]*$/\1/p' | head -1)
    smain=$(sed -n 's/^C: *\([0-9A-F]*\) *_main .*/\1/p' "$work/s-$name/$name.map" | head -1)
    tc=$(sim_cycles "$work/t-$name/$name.hex" "$tmain")
    sc=$(sim_cycles "$work/s-$name/$name.ihx" "$smain")
    if [ -z "$tc" ] || [ -z "$sc" ]; then
        printf '%-18s skipped (no cycle count from s51)\n' "$name"
        continue
    fi
    printf '%-18s %10d %10d %6s %12d %12d %6s\n' "$name" "$tb" "$sb" "$(ratio "$tb" "$sb")" "$tc" "$sc" "$(ratio "$tc" "$sc")"
    total_tb=$((total_tb + tb)) total_sb=$((total_sb + sb))
    total_tc=$((total_tc + tc)) total_sc=$((total_sc + sc))
done
printf '%-18s %10d %10d %6s %12d %12d %6s\n' total "$total_tb" "$total_sb" "$(ratio "$total_tb" "$total_sb")" \
    "$total_tc" "$total_sc" "$(ratio "$total_tc" "$total_sc")"
