#!/usr/bin/env bash
# Builds a program from C modules (tamsk) and module descriptions (omfmake), links it with fennic,
# runs it in the s51 simulator until it stops itself (by writing 's' to XDATA 0FFFFH) and compares
# the XDATA bytes it left with the expected ones.
#
#   run-linked.sh --inputs LIST --dump FROM TO --expect HEX [--map-has TEXT]... [--map-lacks TEXT]...
#                 [--compile CONTROLS] [--banks N] MODULE... [-- FENNIC CONTROL...]
#
# MODULE is NAME.c (compiled by tamsk into NAME.OBJ) or NAME.desc (made by omfmake into NAME.obj);
# LIST is fennic's input list (for example "main.OBJ,switch.obj,BANK0{f.OBJ}"). HEX is the bytes
# expected from FROM to TO, as hex digits. --map-has: a text the map listing must hold; --map-lacks:
# one it must not hold (a warning). --compile: tamsk's controls for every C module, separated by
# spaces (for example "LARGE OPTIMIZE(9)").
# --banks N: s51 cannot switch code banks; the code of BANK0 to BANKN-1 (which srec_cat reads to
# (10H + k) shl 16 and up) is laid over the one address space, so that a program whose banks' code
# lies apart (BANKk(address) controls) runs, its bank switches going through the interbank table
# and the switch module's routines.
# Tools come from the environment: TAMSK, FENNIC, OMFMAKE, SREC_CAT, S51, TAMSKLIB, and JVHEXO, when
# set, whose HEX file of the whole module must equal srec_cat's; KEEP=1 keeps the work folder.
# Exit code: 0 passed, 1 wrong result, 2 build or usage error.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
inputs= from= to= expect= banks=0 timeout_s=20
map_texts=() map_absent=() compile=()
while [ $# -gt 0 ]; do
    case "$1" in
    --inputs) inputs="$2"; shift 2 ;;
    --dump) from="$2"; to="$3"; shift 3 ;;
    --expect) expect="$2"; shift 2 ;;
    --map-has) map_texts+=("$2"); shift 2 ;;
    --map-lacks) map_absent+=("$2"); shift 2 ;;
    --compile) read -ra compile <<<"$2"; shift 2 ;;
    --banks) banks="$2"; shift 2 ;;
    --) shift; break ;;
    -*) echo "run-linked.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
modules=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do modules+=("$1"); shift; done
[ $# -gt 0 ] && shift
controls=("$@")
[ -n "$inputs" ] && [ -n "$from" ] && [ -n "$expect" ] && [ ${#modules[@]} -gt 0 ] ||
    { sed -n '6,7p' "$0" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/linked-XXXXXX")"
if [ -n "${KEEP:-}" ]; then echo "work folder kept: $work" >&2; else trap 'rm -rf "$work"' EXIT; fi
log="$work/build.log"
fail_build() {
    echo "run-linked.sh: $1" >&2
    cat "$log" >&2
    exit 2
}

for m in "${modules[@]}"; do
    cp "$here/$m" "$work/"
    case "$m" in
    *.c) (cd "$work" && "${TAMSK:-tamsk}" "$m" "${compile[@]}") >>"$log" 2>&1 || fail_build "tamsk failed on $m" ;;
    *.desc) (cd "$work" && "${OMFMAKE:-omfmake}" "$m" "${m%.desc}.obj") >>"$log" 2>&1 ||
        fail_build "omfmake failed on $m" ;;
    *) fail_build "no way to build $m" ;;
    esac
done
export TAMSKLIB
(cd "$work" && "${FENNIC:-fennic}" "$inputs" TO prog NOAMAKE "${controls[@]}") >>"$log" 2>&1 ||
    fail_build "fennic failed"
for text in "${map_texts[@]}"; do
    grep -qF -- "$text" "$work/prog.M51" || { echo "the map lacks: $text" >&2; cat "$work/prog.M51" >&2; exit 1; }
done
for text in "${map_absent[@]}"; do
    ! grep -qF -- "$text" "$work/prog.M51" || { echo "the map holds: $text" >&2; cat "$work/prog.M51" >&2; exit 1; }
done

# srec_cat accepts nothing before the module header: a leading bank configuration record (2EH) is
# left out.
module="$work/prog"
if [ "$(od -An -tx1 -N1 "$module" | tr -d ' ')" = 2e ]; then
    skip=$(od -An -tu1 -j1 -N2 "$module" | awk '{ print 3 + $1 + 256 * $2 }')
    dd if="$module" of="$work/prog.aomf" bs=1 skip="$skip" 2>>"$log"
    module="$work/prog.aomf"
fi
srec=("${SREC_CAT:-srec_cat}" "$module" -aomf -crop 0 0x10000)
for ((k = 0; k < banks; k++)); do
    bank=$(((0x10 + k) << 16))
    srec+=("$module" -aomf -crop "$bank" $((bank + 0x10000)) -offset "-$bank")
done
"${srec[@]}" -o "$work/sim.hex" -intel >>"$log" 2>&1 || fail_build "srec_cat failed"

# jvHexo reads the module whole, the bank configuration record included, and must write what
# srec_cat writes for it, the banks at (10H + k) shl 16.
if [ -n "${JVHEXO:-}" ]; then
    (cd "$work" && "$JVHEXO" prog) >>"$log" 2>&1 || fail_build "jvHexo failed"
    "${SREC_CAT:-srec_cat}" -disable-sequence-warnings "$module" -aomf -o "$work/srec.hex" -intel >>"$log" 2>&1 ||
        fail_build "srec_cat failed"
    cmp -s "$work/prog.hex" "$work/srec.hex" || fail_build "jvHexo's prog.hex differs from srec_cat's"
fi

# The simulator's console is a FIFO held open: it takes "run", and once the program has stopped
# itself the dump (as Intel HEX) and "quit".
mkfifo -m 600 "$work/console"
exec 3<>"$work/console"
timeout "$timeout_s" "${S51:-s51}" -t 8052 -I "if=xram[0xffff]" "$work/sim.hex" <&3 >"$work/s51.log" 2>&1 &
sim=$!
printf 'run\n' >&3
for _ in $(seq $((timeout_s * 10))); do
    grep -q "Program stopped itself" "$work/s51.log" && break
    kill -0 "$sim" 2>/dev/null || break
    sleep 0.1
done
printf 'dump /i xram %s %s\nquit\n' "$from" "$to" >&3 || true
status=0
wait "$sim" || status=$?
exec 3>&-
grep -q "Program stopped itself" "$work/s51.log" ||
    { echo "the program did not stop itself (s51 status $status)" >&2; cat "$work/s51.log" >&2; exit 1; }
# Data records: ':', count, address, type 00, the data, checksum.
got=$(awk '{ sub(/\r$/, "") } /^:[0-9A-F]+$/ && substr($0, 8, 2) == "00" { printf "%s", substr($0, 10, length($0) - 11) }' \
    "$work/s51.log")
if [ "$got" != "${expect^^}" ]; then
    echo "XDATA $from..$to: got $got, expected ${expect^^}" >&2
    exit 1
fi
