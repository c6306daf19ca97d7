#!/usr/bin/env bash
# The host's checksum of a random program: the judge when SDCC and tamsk disagree.
#
#   host.sh PROGRAM.c
#
# Prints the checksum as check.sh does (8 hex digits), or "none" when the program does not build
# or run on the host. The program is compiled by the host's C compiler (CC, default cc) with the
# 8051's widths: char 8, int 16 and long 32 bits (<stdint.h> types spelled in place of the
# generator's type names), signed overflow wrapping (-fwrapv) as it does on the 8051. The host
# promotes 16-bit values to its 32-bit int, but every operation of a generated program is cast back
# to the type it is meant in, so that the low bits, and hence the checksum, are the same; only the
# undefined overflow of a signed 16-bit operation is then computed exactly and wrapped, as both
# 8051 compilers wrap it. The memory-space keywords (loops/generate.py) are spelled away.
set -uo pipefail
[ $# -eq 1 ] || { sed -n '4p' "$0" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/random-host-XXXXXX")"
trap 'rm -rf "$work"' EXIT

{
    cat <<'EOF'
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
static unsigned char host_result[4];
static unsigned char *host_stop(void)
{
    printf("%02x%02x%02x%02x\n", host_result[0], host_result[1], host_result[2], host_result[3]);
    exit(0);
}
#define RESULT host_result
#define SIM_STOP (*host_stop())
#define xdata
#define pdata
#define idata
#define data
#define code
void prog_main(void);
int main(void)
{
    prog_main();
    return 1;
}
EOF
    # The generator's type names and nothing else: its names are g0, a0, f0, p0, c0, v, i, j.
    sed -E -e '/^#define (RESULT|SIM_STOP) /d' -e 's/^void main\(void\)$/void prog_main(void)/' "$1" |
        sed -E -f "$(dirname "$0")/host-types.sed"
} >"$work/prog.c"
"${CC:-cc}" -std=gnu99 -O1 -fwrapv -w -o "$work/prog" "$work/prog.c" 2>/dev/null || { echo none; exit 0; }
out=$(timeout 10 "$work/prog") || { echo none; exit 0; }
echo "$out"
