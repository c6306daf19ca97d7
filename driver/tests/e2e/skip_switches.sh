#!/bin/bash
# The skip switches of the engineering pages in a session on rq36sim: each case ticks its switch in
# its page (rq36ui-drive), and a later session shows what the host sees and what the board was
# asked (rq36sim's request log, RQ36_SIM_LOG), against the same session with every switch off.
# Usage: skip_switches.sh DRIVER_FOLDER
set -u
BUILT=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A driver folder of links whose DebugInfo.xml shows the engineering pages.
DRIVER=$WORK/driver
mkdir -p "$DRIVER"
for f in "$BUILT"/*; do [ "$(basename "$f")" = DebugInfo.xml ] || ln -s "$f" "$DRIVER/"; done
echo '<?xml version="1.0" encoding="UTF-8"?><DebugInfo><ShowDbgDlg>Y</ShowDbgDlg><ShowRiscvDlg>N</ShowRiscvDlg></DebugInfo>' \
    >"$DRIVER/DebugInfo.xml"
export SOURCE_DATE_EPOCH=1700000000
# Windows (the LCD editor's among them) live in a runtime folder of this test's own.
export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$WORK" || exit 1

hexfile() { # OUT ADDRESS:BYTES...: an Intel HEX file, one record per argument
    python3 - "$@" <<'EOF'
import sys
with open(sys.argv[1], "w") as out:
    for arg in sys.argv[2:]:
        address, data = arg.split(":")
        record = bytes([len(data) // 2, int(address, 16) >> 8, int(address, 16) & 0xFF, 0]) + bytes.fromhex(data)
        out.write(":%s%02X\n" % (record.hex().upper(), -sum(record) & 0xFF))
    out.write(":00000001FF\n")
EOF
}
# 0000H: LJMP 0040H. 0040H: MOV 30H,#5; 0043H: INC 30H; SJMP 0043H.
hexfile program.hex 0000:020040 0040:753005053080FC
# The same with eight bytes of its own over the debug vector (0033H-003AH).
hexfile vector.hex 0000:020040 0033:1112131415161718 0040:753005053080FC
# The same with one byte beyond RQ36F16's code end 3FEFH (below its configuration bytes).
hexfile beyond.hex 0000:020040 0040:753005053080FC 3FF0:A5

RUN=(init download init reset step step "read d:0x30 1" "read sfr:0x81 1" "read x:0x0 2" uninit)
LOAD=(init download "read c:0x30 12" uninit)

fail=0
drive() { # OUT LINE...: a session; the sessions of the cases judge the results themselves
    local out=$1
    shift
    timeout 120 "$DRIVER/rq36ui-drive" --driver "$DRIVER/RQ36Dll.so" --chip RQ36F16 --project "$WORK/proj" --sim \
        "$@" >"$out" 2>"$out.err"
    local rc=$?
    case $out in *.set) [ $rc = 0 ] || { echo "rq36ui-drive failed ($out):"; cat "$out" "$out.err"; fail=1; } ;; esac
    [ $rc -lt 124 ] || { echo "rq36ui-drive timed out or crashed ($out):"; cat "$out" "$out.err"; fail=1; }
}

# CASE | SWITCH (PAGE:CHECK BOX, - for none) | HEX | SESSION | the lines that the host's output
# (host) or the board's request log (board) holds (+) or does not hold (-), separated by ';'.
CASES=$(cat <<'EOF'
plain       | -         | program | RUN  | +host STOP 0x0040; +host STOP 0x0043; +host MEM d:0x0030 05; +host MEM sfr:0x0081 07; +board ReadPc; +board ReadCpu SFR 0x0080 128; +board ReadCpu IRAM 0x0000 256; +board BreakReturn 0x0040; +board ReadCpu XRAM 0x0000 16; +board ReadCode INFO 0x0000 64
read_sfr    | 5148:5131 | program | RUN  | +host STOP 0x0040; +host STOP 0x0043; +host MEM d:0x0030 00; +host MEM sfr:0x0081 00; +board ReadPc; -board ReadCpu SFR 0x0080 128; -board ReadCpu IRAM 0x0000 256; +board BreakReturn 0x0040
read_xram   | 5148:5132 | program | RUN  | +host STOP 0x0040; +host STOP 0x0043; +host MEM d:0x0030 05; +host MEM sfr:0x0081 07; +board ReadPc; +board ReadCpu SFR 0x0080 128; +board ReadCpu IRAM 0x0000 256; +board BreakReturn 0x0040; +board ReadCpu XRAM 0x0000 16
read_pc     | 5148:5133 | program | RUN  | +host STOP 0x0000; -host STOP 0x0040; +host TEXT Step..PC=0000..; +host MEM d:0x0030 00; +host MEM sfr:0x0081 00; -board ReadPc; -board ReadCpu SFR 0x0080 128; -board ReadCpu IRAM 0x0000 256; +board BreakReturn 0x0000; -board BreakReturn 0x0040
vector      | -         | vector  | LOAD | +host BOX 1.Code Range Error!! 0x33~0x3A Can't Be Used!!; +host RESULT download 1; +host MEM c:0x0030 00 00 00 32 32 32 32 32 00 00 00 00
vector_skip | 5148:5134 | vector  | LOAD | -host BOX 1.Code Range Error!! 0x33~0x3A Can't Be Used!!; +host RESULT download 0; +host TEXT Flash Verify Done: 18 bytes verified.; +host MEM c:0x0030 00 00 00 11 12 13 14 15 16 17 18 00
beyond      | -         | beyond  | LOAD | +host BOX Code lies beyond the code end 0x3FEF.; +host RESULT init 1; +host RESULT download 1; -board WriteCode 0x3FF0 1
beyond_skip | 5148:5136 | beyond  | LOAD | -host BOX Code lies beyond the code end 0x3FEF.; +host RESULT init 0; +host RESULT download 0; +host TEXT Flash Verify Done: 11 bytes verified.; +board WriteCode 0x3FF0 1
read_id     | 5146:5136 | program | LOAD | +host RESULT download 0; -board ReadCode INFO 0x0000 64
EOF
)

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
while IFS='|' read -r name box hex session checks; do
    name=$(trim "$name") box=$(trim "$box") hex=$(trim "$hex") session=$(trim "$session")
    rm -f proj* sim.log
    echo '<?xml version="1.0"?><Project></Project>' >proj.lmproj
    cp program.hex proj.hex
    # The switch goes into the driver context through its page and from there into the settings
    # file; the session below starts afresh and reads it back.
    if [ "$box" = - ]; then
        drive "$name.set" init uninit
    else
        drive "$name.set" init "open settings" "tab ${box%:*}" "check ${box#*:} 1" ok uninit
    fi
    cp "$hex.hex" proj.hex
    if [ "$session" = RUN ]; then steps=("${RUN[@]}"); else steps=("${LOAD[@]}"); fi
    RQ36_SIM_LOG=$WORK/sim.log drive "$name.out" "${steps[@]}"
    touch sim.log
    before=$fail
    IFS=';' read -ra list <<<"$checks"
    for check in "${list[@]}"; do
        check=$(trim "$check")
        where=${check%% *} line=${check#* }
        case ${where#?} in host) file=$name.out ;; board) file=sim.log ;; esac
        if grep -qxF -- "$line" "$file"; then found=+; else found=-; fi
        if [ "$found" != "${where:0:1}" ]; then
            echo "$name: the ${where#?} $([ "$found" = + ] && echo holds || echo lacks): $line"
            fail=1
        fi
    done
    [ $fail = "$before" ] || { echo "--- $name: host"; cat "$name.out"; echo "--- board"; cat sim.log; }
done <<<"$CASES"
exit $fail
