#!/usr/bin/env bash
# Times the whole compilation (front end, optimiser, code generator and object module) of tamsk
# on a generated module of ordinary 8051 functions beside "sdcc -c" on the same file, the
# dialect's keywords mapped to SDCC's by macros, and prints the ratio (target: tamsk at most a
# tenth of SDCC's time).
# Usage: scripts/bench-compile.sh [path/to/tamsk]
set -euo pipefail
source "$(dirname "$0")/bench-common.sh"

command -v sdcc >/dev/null || { echo "sdcc not found (scripts/install-deps.sh installs it)" >&2; exit 1; }

cd "$work"

# n functions of 16 lines each over data, xdata and bit variables, every one calling the one
# before it, and an interrupt function.
generate() {
    awk -v n="$1" 'BEGIN {
        print "xdata int table[16];"
        print "data unsigned char count;"
        print "bit ready;"
        print "int total;"
        print "int f0(int a, char b) { return a + b; }"
        for (i = 1; i < n; i++) {
            printf "int f%d(int a, char b) {\n", i
            print  "    int i, s;"
            print  "    unsigned char c;"
            print  "    s = a + 3;"
            print  "    c = b + 1;"
            print  "    for (i = 0; i < a; i++) {"
            printf "        s = s + i + %d;\n", i % 100
            print  "        if (s > 1000) s = s - 1000;"
            print  "    }"
            print  "    table[c & 15] = s;"
            print  "    if (ready) count = c;"
            print  "    total = total + (s & 0xFF);"
            print  "    s = s - (int)count;"
            printf "    return s + f%d(a - 1, b);\n", i - 1
            print  "}"
        }
        print "void tick(void) interrupt 1 { count = count + 1; ready = 1; }"
    }'
}

generate 600 > module.c
lines=$(wc -l < module.c)

sdcc_flags=(-mmcs51 -c -Dxdata=__xdata -Ddata=__data -Dbit=__bit "-Dinterrupt=__interrupt")

"$tamsk" module.c NOPRINT > tamsk.out 2>&1 || true
require_clean_compile tamsk.out
[ -s module.OBJ ] || { echo "tamsk wrote no object module" >&2; exit 1; }
sdcc "${sdcc_flags[@]}" module.c -o module.rel > sdcc.out 2>&1 || { echo "sdcc rejected the source:" >&2; cat sdcc.out >&2; exit 1; }

t_tamsk=$(best_of "$tamsk" module.c NOPRINT)
t_sdcc=$(best_of sdcc "${sdcc_flags[@]}" module.c -o module.rel)

awk -v t="$t_tamsk" -v s="$t_sdcc" -v lines="$lines" 'BEGIN {
    printf "lines: %d\n", lines
    printf "tamsk:    %.1f ms\n", t / 1e6
    printf "sdcc -c:  %.1f ms\n", s / 1e6
    printf "ratio tamsk/sdcc: %.3f (target <= 0.10)\n", t / s
}'
check_target "tamsk/sdcc" "$(awk -v t="$t_tamsk" -v s="$t_sdcc" 'BEGIN { printf "%.3f", t / s }')" 0.10
