#!/usr/bin/env bash
# Random-program check: generate.py writes a program per seed; SDCC and tamsk (at each OPTIMIZE
# level given) build it, s51 runs it, and the checksums it leaves at XDATA 7F00H must agree with
# the one of the program's host build (host.sh), the judge: SDCC has faults of its own.
#
#   check.sh [--model small|compact|large] [--levels "0 8 11"] [--narrow] [--mixed] [--rich] [--loops] [--keep DIR] FIRST_SEED COUNT
#
# --narrow: programs over char and int only (generate.py --narrow); --mixed: operands of int
# operations cast to char and int types of either sign (generate.py --mixed); --rich: programs
# with locals, loops, compound assignments and switches for the optimiser (generate.py --rich);
# --loops: the CRC, checksum and shift-and-xor loops over pointers into every memory space that
# ../loops/generate.py writes instead.
# Prints one line per seed: "ok", "MISMATCH" with every road's checksum (a tamsk level differs
# from the host, or from SDCC where the host cannot build the program), "SDCC-FAULT" (every tamsk
# level agrees with the host, SDCC does not: "build" when SDCC cannot build it, "none" when its
# build does not stop), or "skip" when neither the host nor SDCC can build and run the program.
# A tamsk build failure counts as a mismatch. The last line counts the seeds of each kind.
# Tools: SDCC, S51 and CC (host.sh) from the environment or PATH; TAMSK, FENNIC and JVHEXO from the
# environment, else from this checkout's build (../tools.sh).
# Exit code: 0 when no program had a mismatch, 1 otherwise, 2 on a usage error or missing tools.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../tools.sh
source "$here/../tools.sh"
model=small
levels="0 8 11"
keep=
narrow=
mixed=
rich=
generator="$here/generate.py"
kind=random
while [ $# -gt 0 ]; do
    case "$1" in
    --model) model="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --narrow) narrow=--narrow; shift ;;
    --mixed) mixed=--mixed; shift ;;
    --rich) rich=--rich; shift ;;
    --loops) generator="$here/../loops/generate.py"; kind=loops; shift ;;
    -*) sed -n '6p' "$0" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ $# -eq 2 ] || { sed -n '6p' "$0" >&2; exit 2; }
first=$1
count=$2
case "$model" in small) sdcc_model=small ;; compact) sdcc_model=medium ;; large) sdcc_model=large ;; *) exit 2 ;; esac
find_tools || exit 2

work="$(mktemp -d "${TMPDIR:-/tmp}/random-programs-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Runs HEX in the simulator and prints the four checksum bytes, or "none" when it did not stop.
run_hex() {
    local out
    out=$(printf 'run\ndump xram 0x7f00 0x7f03\nquit\n' |
        timeout 20 "${S51:-s51}" -t 8052 -I "if=xram[0xffff]" "$1" 2>/dev/null) || { echo none; return; }
    grep -q 'Program stopped itself' <<<"$out" || { echo none; return; }
    grep -i '^0x7f00' <<<"$out" | tail -1 | awk '{print $2 $3 $4 $5}'
}

# Builds prog.c in DIR with tamsk at LEVEL and prints its checksum, or "build" on a failure.
tamsk_road() {
    local dir=$1 level=$2 up
    up=$(tr a-z A-Z <<<"$model")
    (cd "$dir" && { timeout 60 "$TAMSK" prog.c "$up" "OPTIMIZE($level)" >build.log 2>&1; [ $? -le 1 ]; } &&
        { timeout 60 "$FENNIC" prog.OBJ TO prog >>build.log 2>&1; [ $? -le 1 ]; } &&
        "$JVHEXO" prog >>build.log 2>&1) || { echo build; return; }
    run_hex "$dir/prog.hex"
}

failed=0 passed=0 sdcc_faults=0 skipped=0
for ((seed = first; seed < first + count; seed++)); do
    dir="$work/$seed"
    mkdir -p "$dir"
    if [ $kind = random ]; then
        python3 "$generator" $narrow $mixed $rich "$seed" >"$dir/prog.c"
    else
        python3 "$generator" "$seed" >"$dir/prog.c"
    fi
    want=build
    if (cd "$dir" && timeout 120 "${SDCC:-sdcc}" -mmcs51 --fsigned-char "--model-$sdcc_model" prog.c \
        -o sdcc.ihx >sdcc.log 2>&1); then
        want=$(run_hex "$dir/sdcc.ihx")
    fi
    host=$("$here/host.sh" "$dir/prog.c")
    judge=$host
    if [ "$host" = none ]; then
        case "$want" in
        build) echo "skip $seed (sdcc build)"; skipped=$((skipped + 1)); continue ;;
        none) echo "skip $seed (sdcc run)"; skipped=$((skipped + 1)); continue ;;
        esac
        judge=$want
    fi
    line="sdcc=$want host=$host"
    same=1
    for level in $levels; do
        got=$(tamsk_road "$dir" "$level")
        line="$line O$level=$got"
        [ "$got" = "$judge" ] || same=0
    done
    if [ $same = 1 ] && [ "$want" = "$judge" ]; then
        passed=$((passed + 1))
        echo "ok $seed $line"
    elif [ $same = 1 ]; then
        sdcc_faults=$((sdcc_faults + 1))
        echo "SDCC-FAULT $seed $line"
    else
        failed=$((failed + 1))
        echo "MISMATCH $seed $line"
        [ -z "$keep" ] || { mkdir -p "$keep" && cp "$dir/prog.c" "$keep/${kind}_$seed.c"; }
    fi
done
echo "$passed ok, $failed mismatches, $sdcc_faults SDCC faults, $skipped skipped (seeds $first to $((first + count - 1)))"
[ $failed -eq 0 ]
