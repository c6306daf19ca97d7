#!/usr/bin/env bash
# Times tamsk on a generated source of 10,000 declarations (objects, pointers, arrays, structs,
# typedefs, prototypes) beside "gcc -fsyntax-only" on the same file and prints the ratio
# (target: no slower than gcc). A second source of 20,000 declarations shows whether the time
# grows linearly.
# Usage: scripts/bench-parse.sh [path/to/tamsk]
set -euo pipefail
source "$(dirname "$0")/bench-common.sh"

command -v gcc >/dev/null || { echo "gcc not found" >&2; exit 1; }

cd "$work"

# n groups of 10 declarations each.
generate() {
    awk -v n="$1" 'BEGIN {
        print "#pragma LARGE"
        for (i = 0; i < n; i++) {
            printf "typedef unsigned char byte_%d;\n", i
            printf "int value_%d;\n", i
            printf "char *name_%d;\n", i
            printf "byte_%d flags_%d[2];\n", i, i
            printf "struct rec_%d { int a; char b[3]; struct rec_%d *next; };\n", i, i
            printf "extern long total_%d;\n", i
            printf "int func_%d(int a, char *b);\n", i
            printf "static const int limit_%d = %d;\n", i, i % 1000
            printf "enum kind_%d { K%d_A, K%d_B = %d };\n", i, i, i, i % 100
            printf "void (*handler_%d)(struct rec_%d *r);\n", i, i
        }
    }'
}

generate 1000 > decl10k.c
generate 2000 > decl20k.c


"$tamsk" decl10k.c NOPRINT NOOBJECT > tamsk.out 2>&1 || true
require_clean_compile tamsk.out
gcc -std=c89 -fsyntax-only decl10k.c || { echo "gcc rejected the source" >&2; exit 1; }

t_tamsk=$(best_of "$tamsk" decl10k.c NOPRINT NOOBJECT)
t_tamsk2=$(best_of "$tamsk" decl20k.c NOPRINT NOOBJECT)
t_gcc=$(best_of gcc -std=c89 -fsyntax-only decl10k.c)

awk -v t="$t_tamsk" -v t2="$t_tamsk2" -v g="$t_gcc" 'BEGIN {
    printf "declarations: 10000\n"
    printf "tamsk:              %.1f ms\n", t / 1e6
    printf "gcc -fsyntax-only:  %.1f ms\n", g / 1e6
    printf "ratio tamsk/gcc: %.2f (target <= 1.00)\n", t / g
    printf "tamsk 20000/10000 declarations: %.2f (linear: about 2)\n", t2 / t
}'
check_target "tamsk/gcc" "$(awk -v t="$t_tamsk" -v g="$t_gcc" 'BEGIN { printf "%.2f", t / g }')" 1.00
