#!/usr/bin/env bash
# Times fennic linking 1,000 and 2,000 generated modules (three publics and three externals each,
# one of them resolved from a library of 100 modules that call each other) and prints both times
# and their ratio (goal: linear, at most 2.6). For reference, SDCC's linker links the same
# 1,000-module program compiled by "sdcc -c".
# Usage: scripts/bench-link.sh [path/to/fennic]   (omfmake and omflib are taken from its build tree)
set -euo pipefail
bench_default=build/release/bin/fennic
source "$(dirname "$0")/bench-common.sh"
fennic=$bench_binary
tools=$(dirname "$fennic")/../tools
omfmake=$tools/omfmake
omflib=$(dirname "$fennic")/omflib
[ -x "$omfmake" ] && [ -x "$omflib" ] || { echo "omfmake/omflib not found beside $fennic" >&2; exit 1; }
goal=2.6
library_modules=100

cd "$work"

# Module i of n: code segment ?PR?Mi, publics FiA FiB FiC; it calls F(i+1)A, F(i+7)B and the
# library function L(i mod 100).
describe_module() {
    local i=$1 n=$2
    cat <<DESC
MODHDR name="M$i" trn=0xFE model=0x01
SEGDEFS.W
  id=1 type=0x00 reloc=UNIT size=0x10 name="?PR?M$i"
EXTDEFS.W
  id=0 mtype=CODE name="F$(((i + 1) % n))A"
  id=1 mtype=CODE name="F$(((i + 7) % n))B"
  id=2 mtype=CODE name="L$((i % library_modules))"
PUBDEFS.W
  seg=1 mtype=CODE off=0 name="F${i}A"
  seg=1 mtype=CODE off=4 name="F${i}B"
  seg=1 mtype=CODE off=8 name="F${i}C"
MODEND name="M$i"
DESC
}

# Library module j defines Lj and calls L(j+1).
describe_library_module() {
    local j=$1
    cat <<DESC
MODHDR name="LM$j" trn=0xFE model=0x01
SEGDEFS.W
  id=1 type=0x00 reloc=UNIT size=0x08 name="?PR?LM$j"
EXTDEFS.W
  id=0 mtype=CODE name="L$(((j + 1) % library_modules))"
PUBDEFS.W
  seg=1 mtype=CODE off=0 name="L$j"
MODEND name="LM$j"
DESC
}

mkdir lib
for ((j = 0; j < library_modules; j++)); do
    describe_library_module "$j" > lib/lm$j.desc
    "$omfmake" lib/lm$j.desc lib/lm$j.obj
done
"$omflib" run.lib lib/lm*.obj

# The modules of an n-module program and the command file that links them.
generate() {
    local n=$1 dir=p$1
    mkdir "$dir"
    for ((i = 0; i < n; i++)); do
        describe_module "$i" "$n" > "$dir/m$i.desc"
        "$omfmake" "$dir/m$i.desc" "$dir/m$i.obj"
    done
    {
        for ((i = 0; i < n; i++)); do printf '%s/m%d.obj, &\n' "$dir" "$i"; done
        printf 'run.lib TO %s/prog NODEFAULTLIBRARY\n' "$dir"
    } > "$dir.lnk"
    # The program's call graph has roots the linker cannot see and calls in cycles, so the overlay
    # analysis warns (exit status 1): a link with warnings is a link, one with errors is not.
    local status=0
    "$fennic" "@$dir.lnk" > "$dir.out" || status=$?
    [ "$status" -le 1 ] && grep -q "WARNING(S),  0 ERROR(S)" "$dir.out" && [ -s "$dir/prog" ] ||
        { echo "fennic did not link $n modules (exit status $status):" >&2; tail "$dir.out" >&2; exit 1; }
}
generate 1000
generate 2000

t1=$(bench_ok_status=1 best_of "$fennic" @p1000.lnk)
t2=$(bench_ok_status=1 best_of "$fennic" @p2000.lnk)

# The same 1,000-module program in C for SDCC.
sdcc_line="sdld: not installed"
if command -v sdcc >/dev/null; then
    mkdir c
    for ((i = 0; i < 1000; i++)); do
        {
            printf 'extern void F%dA(void); extern void F%dB(void); extern void L%d(void);\n' \
                $(((i + 1) % 1000)) $(((i + 7) % 1000)) $((i % library_modules))
            printf 'void F%dA(void) { F%dA(); }\nvoid F%dB(void) { L%d(); }\nvoid F%dC(void) { F%dB(); }\n' \
                "$i" $(((i + 1) % 1000)) "$i" $((i % library_modules)) "$i" $(((i + 7) % 1000))
        } > c/m$i.c
    done
    for ((j = 0; j < library_modules; j++)); do
        printf 'extern void L%d(void);\nvoid L%d(void) { L%d(); }\n' $(((j + 1) % library_modules)) "$j" \
            $(((j + 1) % library_modules)) > c/l$j.c
    done
    printf 'extern void F0A(void);\nvoid main(void) { F0A(); }\n' > c/start.c
    (cd c && ls *.c | xargs -P 4 -n 1 sdcc -mmcs51 -c > /dev/null)
    (cd c && sdar -rc run.lib l*.rel)
    (cd c && sdcc -mmcs51 start.rel m*.rel run.lib -o prog.ihx > /dev/null) ||
        { echo "sdcc did not link the program" >&2; exit 1; }
    t_sd=$(cd c && best_of sdcc -mmcs51 start.rel m*.rel run.lib -o prog.ihx)
    sdcc_line=$(awk -v t="$t_sd" 'BEGIN { printf "sdcc/sdld 1000 modules: %.1f ms", t / 1e6 }')
fi

awk -v t1="$t1" -v t2="$t2" -v goal="$goal" -v sd="$sdcc_line" 'BEGIN {
    printf "fennic 1000 modules:    %.1f ms\n", t1 / 1e6
    printf "fennic 2000 modules:    %.1f ms\n", t2 / 1e6
    print sd
    r = t2 / t1
    if (r <= goal) { printf "ratio 2000/1000: %.2f (goal: linear, at most %.1f)\n", r, goal; exit 0 }
    printf "ratio 2000/1000: %.2f misses the goal (linear, at most %.1f)\n", r, goal; exit 1
}'
