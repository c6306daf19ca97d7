#!/usr/bin/env bash
# The reentrant stack sizes of the stack modules as a user adapts them: lib/pbpstack.a51 with
# PBPSTACKSIZE and lib/model_large.a51 with XBPSTACKSIZE set to 10H and to 0, assembled with jvAsm
# and linked before a program of the model. 10H gives the stack segment of 10H bytes; 0 gives no
# stack segment (the linker refuses an empty one, L109) and a link without a diagnostic whose
# variables start at 0000H. Then the library's own PDATA stack in COMPACT: a program without a
# reentrant function links none, one with a reentrant function links the 80H bytes at the top of
# PDATA page 0 (0080H).
#
#   stack_sizes.sh BIN LIB      (the layout's bin/ and lib/)
set -euo pipefail
[ $# -eq 2 ] || { sed -n 10p "$0" >&2; exit 2; }
bin=$(cd "$1" && pwd)
lib=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/stack-sizes-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMP="$work" TAMSKLIB="$lib"
failures=0
# segment TYPE BASE LENGTH NAME: the map has the segment (an empty BASE: any base).
segment() {
    awk -v t="$1" -v b="$2" -v l="$3" -v n="$4" \
        '{ sub(/\r$/, "") } $1 == t && (b == "" || $2 == b) && $3 == l && $5 == n { found = 1 } END { exit !found }' prog.M51
}
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# model, stack module, size constant, stack segment, the program's variable segment, its memory type
for row in "COMPACT pbpstack PBPSTACKSIZE ?PD?PBPSTACK ?PD?PROG pdata" \
    "LARGE model_large XBPSTACKSIZE ?XD?XBPSTACK ?XD?PROG xdata"; do
    read -r model module constant stack variables space <<<"$row"
    printf 'unsigned char %s v[3];\nvoid main(void) { v[2] = v[0] + 1; while (1); }\n' "$space" >prog.c
    "$bin/tamsk" prog.c "$model" >tamsk.log 2>&1 || { cat tamsk.log; fail "$model: tamsk"; continue; }
    for size in 10H 0; do
        sed -E "s/^($constant[[:space:]]+EQU[[:space:]]+).*/\\1$size/" "$lib/$module.a51" >"$module.a51"
        grep -q "^$constant[[:space:]]*EQU[[:space:]]*$size\$" "$module.a51" || { fail "$model: no $constant"; continue; }
        "$bin/jvAsm" "$module.a51" >asm.log 2>&1 || { cat asm.log; fail "$model $size: jvAsm"; continue; }
        status=0
        "$bin/fennic" "$module.OBJ,prog.OBJ" TO prog NOAMAKE >link.log 2>&1 || status=$?
        [ $status -eq 0 ] || { cat link.log; fail "$model $size: fennic exit status $status"; continue; }
        if [ "$size" = 0 ]; then
            ! grep -qF "$stack" prog.M51 || fail "$model 0: the map has a stack segment"
            segment XDATA 0000H 0003H "$variables" || fail "$model 0: the variables are not at 0000H"
        else
            segment XDATA "" 0010H "$stack" || fail "$model 10H: no stack segment of 10H bytes"
        fi
    done
done
# The library's PDATA stack in COMPACT, linked only with a reentrant function: none, or 80H bytes
# at 0080H with the variables below them.
for reentrant in "" reentrant; do
    printf 'unsigned char pdata v[3];\nunsigned char f(unsigned char n) %s { return n + 1; }\n' "$reentrant" >prog.c
    printf 'void main(void) { v[2] = f(v[0]); while (1); }\n' >>prog.c
    "$bin/tamsk" prog.c COMPACT >tamsk.log 2>&1 || { cat tamsk.log; fail "COMPACT ${reentrant:-plain}: tamsk"; continue; }
    status=0
    "$bin/fennic" prog.OBJ TO prog NOAMAKE >link.log 2>&1 || status=$?
    [ $status -eq 0 ] || { cat link.log; fail "COMPACT ${reentrant:-plain}: fennic exit status $status"; continue; }
    if [ -z "$reentrant" ]; then
        ! grep -qF "?PD?PBPSTACK" prog.M51 || fail "COMPACT without a reentrant function: the map has a stack segment"
    else
        segment XDATA 0080H 0080H "?PD?PBPSTACK" || fail "COMPACT reentrant: no stack segment of 80H bytes at 0080H"
    fi
    segment XDATA 0000H 0003H "?PD?PROG" || fail "COMPACT ${reentrant:-plain}: the variables are not at 0000H"
done
[ $failures -eq 0 ] && echo "stack sizes: PASS"
exit $((failures > 0))
