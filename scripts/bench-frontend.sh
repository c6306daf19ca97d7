#!/usr/bin/env bash
# Times tamsk on a generated module of 20,000 lines of ordinary functions (locals, loops,
# conditions, arithmetic, globals and calls) beside "gcc -O0 -c" on the same file and prints the
# ratio (target: no slower than gcc).
# Usage: scripts/bench-frontend.sh [path/to/tamsk]
set -euo pipefail
source "$(dirname "$0")/bench-common.sh"

command -v gcc >/dev/null || { echo "gcc not found" >&2; exit 1; }

cd "$work"

# n functions of 20 lines each, every one calling the one before it (a few labels a function:
# a module holds at most 8192).
generate() {
    awk -v n="$1" 'BEGIN {
        print "int total;"
        print "char flags[16];"
        print "int f0(int a, char b) { return a + b; }"
        for (i = 1; i < n; i++) {
            printf "int f%d(int a, char b) {\n", i
            print  "    int i, s;"
            print  "    unsigned char c;"
            print  "    long l;"
            print  "    s = a * 3;"
            print  "    c = b + 1;"
            print  "    l = (long)s << 4;"
            print  "    for (i = 0; i < a; i++) {"
            printf "        s = s + b * i + %d;\n", i % 100
            print  "        if (s > 1000) s = s - 1000;"
            print  "    }"
            print  "    flags[c & 15] = c;"
            print  "    s = s ^ (int)(l >> 8);"
            print  "    c = c | flags[a & 15];"
            print  "    total = total + (s & 0xFF);"
            print  "    s = s / 3 + c % 7;"
            print  "    l = l + total;"
            print  "    total = total - (int)l;"
            printf "    return s + f%d(a - 1, b);\n", i - 1
            print  "}"
        }
    }'
}

generate 1000 > module.c
lines=$(wc -l < module.c)


"$tamsk" module.c NOPRINT > tamsk.out 2>&1 || true
require_clean_compile tamsk.out
gcc -std=c89 -O0 -c module.c -o module.o || { echo "gcc rejected the source" >&2; exit 1; }

t_tamsk=$(best_of "$tamsk" module.c NOPRINT)
t_gcc=$(best_of gcc -std=c89 -O0 -c module.c -o module.o)

awk -v t="$t_tamsk" -v g="$t_gcc" -v lines="$lines" 'BEGIN {
    printf "lines: %d\n", lines
    printf "tamsk:       %.1f ms\n", t / 1e6
    printf "gcc -O0 -c:  %.1f ms\n", g / 1e6
    printf "ratio tamsk/gcc: %.2f (target <= 1.00)\n", t / g
}'
check_target "tamsk/gcc" "$(awk -v t="$t_tamsk" -v g="$t_gcc" 'BEGIN { printf "%.2f", t / g }')" 1.00
