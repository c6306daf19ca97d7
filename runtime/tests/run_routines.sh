#!/usr/bin/env bash
# Proves run-time routines in the s51 simulator with an independent assembler: translates the
# routine sources to sdas8051 syntax (a51_to_sdas.py), assembles them, compiles the C driver and
# the output support of tests/programs with SDCC, links, runs the program in s51 and compares its
# output with DRIVER.expected (written by hand).
#
#   run_routines.sh [--keep DIR] DRIVER.c SOURCE.a51...
#   run_routines.sh [--keep DIR] PROGRAM.a51 SOURCE.a51...
#
# A driver in assembler is a whole program without SDCC's start-up code and libraries: it is
# linked first, the sources after it in the order given; its IDATA segment ?ID?NAME starts at 30H.
#
# Exit code: 0 passed, 1 wrong output, 2 build or usage error.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
support="$here/../../tests/programs/support"
keep=
if [ "${1:-}" = --keep ]; then keep="$2"; shift 2; fi
[ $# -ge 2 ] || { sed -n 7p "$0" >&2; exit 2; }
driver="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
name="$(basename "$driver")"
name="${name%.*}"
expected="${driver%.*}.expected"

if [ -n "$keep" ]; then
    mkdir -p "$keep"
    work="$(cd "$keep" && pwd)"
else
    work="$(mktemp -d "${TMPDIR:-/tmp}/routines-$name-XXXXXX")"
    trap 'rm -rf "$work"' EXIT
fi
log="$work/build.log"
: >"$log"
fail_build() {
    echo "$name: $1" >&2
    cat "$log" >&2
    exit 2
}

objects=()
assemble_driver=
case "$driver" in *.a51) assemble_driver=1; set -- "$driver" "$@" ;; esac
for source in "$@"; do
    base="$(basename "$source" .a51)"
    python3 "$here/a51_to_sdas.py" "$source" "$work/$base.asm" >>"$log" 2>&1 ||
        fail_build "cannot translate $source"
    (cd "$work" && sdas8051 -plosgff "$base.asm") >>"$log" 2>&1 || fail_build "sdas8051 refused $base"
    objects+=("$base.rel")
done
flags=(-mmcs51 --fsigned-char --model-small "-I$support" "-I$here")
if [ -n "$assemble_driver" ]; then
    # the fixed places that the tool chain's linker would choose: the program's data above the
    # bit-addressable bytes, the start-up's frame pointers at 60H, the stack above all
    (cd "$work" && sdld -i -b "_qid_q$name=0x30" -b _qdt_qstartup=0x60 -b _qstack=0xA0 "$name.ihx" \
        "${objects[@]}") >>"$log" 2>&1 || fail_build "linking failed"
else
(cd "$work" && sdcc "${flags[@]}" -c "$support/progio.c" -o progio.rel &&
    sdcc "${flags[@]}" -c "$support/progfloat.c" -o progfloat.rel &&
    sdcc "${flags[@]}" -c "$support/progcycles.c" -o progcycles.rel &&
    sdcc "${flags[@]}" -c "$here/routine.c" -o routine.rel &&
    sdcc "${flags[@]}" -c "$driver" -o "$name.rel" &&
    sdcc "${flags[@]}" "$name.rel" routine.rel progio.rel progfloat.rel progcycles.rel "${objects[@]}" \
        -o "$name.ihx") \
    >>"$log" 2>&1 || fail_build "sdcc failed"
fi

# s51 quits when its console input ends: give it a FIFO held open until the program stops.
out="$work/$name.out"
rm -f "$work/console"
mkfifo -m 600 "$work/console"
exec 3<>"$work/console"
status=0
timeout 60 s51 -t 8052 -S "in=/dev/null,out=$out" -I "if=xram[0xffff]" -G "$work/$name.ihx" \
    <&3 >"$work/s51.log" 2>&1 || status=$?
exec 3>&-
if [ $status -ne 0 ]; then
    echo "$name: the simulator ended with status $status (124: timed out)" >&2
    [ -f "$out" ] && head -c 2000 "$out" >&2
    exit 1
fi
if ! diff -u "$expected" "$out" >&2; then
    echo "$name: output differs from $(basename "$expected")" >&2
    exit 1
fi
