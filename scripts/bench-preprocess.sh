#!/usr/bin/env bash
# Times "tamsk big.c PREPRINT" against the system cpp on a generated source of about 100,000 lines
# (macros with arguments, nested expansion in the text and in #if conditions, conditionals,
# comments, strings, an include file) and prints the ratio. Target: at most 2.
# tamsk has no preprocess-only mode: its time is that of the whole run, which compiles the
# expanded text too. So the source keeps what follows the preprocessor small (most #if groups of
# the function bodies are false, the data goes to XDATA with #pragma LARGE), and tamsk must
# compile it to the end: a run that stops early (a fatal error, a limit) is no measurement. Its
# expanded text (big.I) must hold what cpp's holds.
# Usage: scripts/bench-preprocess.sh [path/to/tamsk]
set -euo pipefail
source "$(dirname "$0")/bench-common.sh"

command -v cpp >/dev/null || { echo "cpp not found" >&2; exit 1; }

cd "$work"

cat > big.h <<'H'
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define SQUARE(x) ((x) * (x))
#define MIX(a, b) ((a) * 3 + SQUARE(b))
#define CAT(a, b) a ## b
#define STR(x) #x
#define FIELD(n) int CAT(field_, n);
H

# 2,000 blocks of 49 lines each; of the eight steps of a function body, a few lines are kept.
awk 'BEGIN {
    print "#pragma LARGE"
    print "#include \"big.h\""
    for (b = 0; b < 2000; b++) {
        printf "#define LIMIT_%d %d\n", b, b * 7
        printf "/* block %d: a comment that the preprocessor must skip */\n", b
        printf "struct s%d {\n", b
        for (i = 0; i < 10; i++) printf "    FIELD(%d_%d)\n", b, i
        printf "};\n"
        printf "#if LIMIT_%d > 700 && defined(MAX)\n", b
        printf "static const int big_%d = MAX(LIMIT_%d, SQUARE(%d));\n", b, b, b
        printf "#else\n"
        printf "static const int small_%d = SQUARE(LIMIT_%d + 1);\n", b, b
        printf "#endif\n"
        printf "int f%d(int a, int b)\n{\n", b
        for (i = 0; i < 8; i++) {
            printf "#if MAX(LIMIT_%d, SQUARE(%d)) < CAT(%d, 0) /* step %d */\n", b, i, i, i
            printf "    a = MIX(a, b) + SQUARE(a - %d); // step %d\n", i, i
            printf "#endif\n"
        }
        printf "    return a + b;\n}\n"
        printf "const char *name_%d = STR(b%d) \"/* no comment */\";\n", b, b
        printf "\n"
    }
}' > big.c

lines=$(wc -l < big.c)

"$tamsk" big.c PREPRINT NOPRINT NOOBJECT > tamsk.out 2>&1 || true
require_clean_compile tamsk.out
cpp big.c -o big.cpp.i || { echo "cpp rejected the source" >&2; exit 1; }
# The expanded text is complete: the kept steps and the strings of every block are in both.
for text in 'a = ((a) \* 3' 'const char \*name_'; do
    [ "$(grep -c "$text" big.I)" = "$(grep -c "$text" big.cpp.i)" ] ||
        { echo "tamsk's big.I differs from cpp's output in the lines of '$text'" >&2; exit 1; }
done

t_tamsk=$(best_of "$tamsk" big.c PREPRINT NOPRINT NOOBJECT)
t_cpp=$(best_of cpp big.c -o big.cpp.i)

awk -v l="$lines" -v t="$t_tamsk" -v c="$t_cpp" 'BEGIN {
    printf "source lines: %d\n", l
    printf "tamsk PREPRINT: %.1f ms\n", t / 1e6
    printf "cpp:            %.1f ms\n", c / 1e6
    printf "ratio tamsk/cpp: %.2f (target <= 2.00)\n", t / c
}'
check_target "tamsk/cpp" "$(awk -v t="$t_tamsk" -v c="$t_cpp" 'BEGIN { printf "%.2f", t / c }')" 2.00
