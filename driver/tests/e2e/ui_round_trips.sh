#!/bin/bash
# Round trips through the driver's dialogs with rq36ui-drive against rq36sim: what a dialog changes
# reaches the project settings file, the host's record and the board, and a later session reads
# it back. The driver runs from a folder of links to the assembled one, so that the files it
# writes beside itself (the touch monitor's command file) stay in the temporary folder.
# Usage: ui_round_trips.sh DRIVER_FOLDER SHOTS_FOLDER
set -u
BUILT=$1 SHOTS=$2
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/driver/ChipData" "$SHOTS"
for f in "$BUILT"/*; do [ "$(basename "$f")" = ChipData ] || ln -s "$f" "$WORK/driver/"; done
for f in "$BUILT"/ChipData/*; do ln -s "$f" "$WORK/driver/ChipData/"; done
DRIVER=$WORK/driver
export RQ36_STANDIN_LOG=$WORK/standin.log
# Windows (the LCD editor's among them) live in a runtime folder of this test's own.
export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The burn files that init makes carry this time, so a later init writes the same bytes.
export SOURCE_DATE_EPOCH=1700000000
cd "$WORK" || exit 1
echo '<?xml version="1.0"?><Project></Project>' >proj.lmproj
# 16 bytes of code at 0000H.
printf ':100000000200407511223344556677889900AABBD7\n:00000001FF\n' >proj.hex

fail=0
drive() { # OUT LINE... (CHIP and PROJECT name another chip and project)
    local out=$1
    shift
    timeout 120 "$DRIVER/rq36ui-drive" --driver "$DRIVER/RQ36Dll.so" --chip "${CHIP:-RQ36F16}" \
        --project "$WORK/${PROJECT:-proj}" --sim \
        --shots "$SHOTS" "$@" >"$out" 2>"$out.err" || { echo "rq36ui-drive failed ($out):"; cat "$out" "$out.err"; fail=1; }
}
expect() { # FILE LINE
    grep -qxF -- "$2" "$1" || { echo "$1: missing line: $2"; fail=1; }
}
state() { # OUT [MADE...]: the project's files (a log by its name, a file that the check reads
    # itself as "made", any other by its CRC) and the settings file's keys, one a line
    local f
    {
        for f in proj*; do
            case " ${*:2} " in *" $f "*) echo "FILE $f made" && continue ;; esac
            case $f in
            *.log) echo "FILE $f" ;;
            proj_.tin) ;;
            *) echo "FILE $f $(cksum <"$f")" ;;
            esac
        done
        awk '{ sub(/\r$/, "") } /^\[/ { s = $0; next } NF { print "KEY " s " " $0 }' proj_.tin
    } | sort >"$1"
}
changes() { # BEFORE AFTER: the two states differ by exactly the lines on stdin ("< old", "> new")
    sort >"$2.wanted"
    diff "$1" "$2" | grep '^[<>]' | sort >"$2.changes"
    cmp -s "$2.wanted" "$2.changes" || { echo "$2: changes (-wanted +found):"; diff "$2.wanted" "$2.changes"; fail=1; }
}
key() { # SECTION KEY VALUE: the project settings file (SETTINGS, else proj_.tin) holds the key
    awk -v s="[$1]" -v k="$2" -v v="$3" 'BEGIN { IGNORECASE = 1 }
        { sub(/\r$/, "") } /^\[/ { in_s = ($0 == s) } in_s { split($0, kv, " *= *"); if (toupper(kv[1]) == toupper(k) && kv[2] == v) found = 1 }
        END { exit !found }' "${SETTINGS:-proj_.tin}" || { echo "${SETTINGS:-proj_.tin}: no $2 = $3 in [$1]"; fail=1; }
}

# Insert code typed in its page goes into the settings file; the next session downloads it into
# the flash: 0x5A at 01F0H and 01F1H, nothing before and after.
drive insert.out "open settings" "tab 5152" "check 5114 1" "set 5085 0x1F0" "set 5086 0x2" "set 5087 0x5A" \
    "shot drive_insert_code" ok
expect insert.out "RESULT open 1"
key "Project Insert Code" INSERT_CODE_ENABLE 1
key "Project Insert Code" INSERT_CODE_ADDRESS 0x1F0
key "Project Insert Code" INSERT_CODE_LENGTH 0x2
key "Project Insert Code" INSERT_CODE_VALUE 0x5A
drive download.out init download "read c:0x1EF 4" "read c:0x0 2"
expect download.out "RESULT download 0"
expect download.out "MEM c:0x01EF 00 5A 5A 00"
expect download.out "MEM c:0x0000 02 00"

printf '\x11\x22\x33' >three.bin
# The emulator test panel (Debug3, shown by a DebugInfo.xml that shows the debug pages) after the
# download: 0 to 3 connect, enter ICE mode, reset and arm the break; 4 reads the reset address; each
# 5 shows where the chip stands and lets it do one instruction (LJMP 0040H at 0000H). "16.Write
# BinFile" refuses a length past its file and writes the three bytes that "9.ReadCode" reads back.
rm "$DRIVER/DebugInfo.xml"
echo '<?xml version="1.0" encoding="UTF-8"?><DebugInfo><ShowDbgDlg>Y</ShowDbgDlg><ShowRiscvDlg>N</ShowRiscvDlg></DebugInfo>' \
    >"$DRIVER/DebugInfo.xml"
drive panel.out init download "open settings" "tab 5147" "click 5163" "expect 5166 Init OK" \
    "click 5161" "expect 5166 EnterICEMode OK" "click 5164" "expect 5166 SetChipReset OK" \
    "click 5165" "expect 5166 SetHWBreak OK" "click 5169" "expect 5166 0" "click 5171" "expect 5166 0" \
    "click 5171" "expect 5166 40" "expect 5178 ICE mode" "shot drive_ice_test" \
    "set 5087 200" "set 5088 4" "file $WORK/three.bin" "click 5184" \
    "expect 5166 Length 0x4 refused: the file holds 0x3 bytes" \
    "set 5088 3" "file $WORK/three.bin" "click 5184" "expect 5166 WriteCodeAnyLen OK" \
    "click 5173" "expect 5166 11 22 33 " ok
expect panel.out "RESULT open 1"
expect panel.out "BOX Download OK!"
rm "$DRIVER/DebugInfo.xml"
ln -s "$BUILT/DebugInfo.xml" "$DRIVER/"

# Page lock, on a copy of the chip's option file that enables it: a click leaves the clicked mode
# on and the other off in the file (the 12K key holds the inverse of the 12K mode), and the next
# session shows what the file holds.
rm "$DRIVER/tin"
mkdir -p "$DRIVER/tin/Option"
for f in "$BUILT"/tin/Option/*; do ln -s "$f" "$DRIVER/tin/Option/"; done
rm "$DRIVER/tin/Option/RQ36F16.tin"
sed 's|^<ChipInfo>$|<ChipInfo><PageLock><Enable>1</Enable></PageLock>|' "$BUILT/tin/Option/RQ36F16.tin" \
    >"$DRIVER/tin/Option/RQ36F16.tin"
drive lock.out "open settings" "tab 5154" "click 5175" "expect 5175 1" "expect 5176 0" "shot drive_page_lock" ok
key "Project Function Enable Section" FUNC_PAGE_LOCK_WITH_END_4K 1
key "Project Function Enable Section" FUNC_PAGE_LOCK_WITH_12K 1
drive lock2.out "open settings" "tab 5154" "expect 5175 1" "expect 5176 0" "click 5176" "expect 5175 0" ok
key "Project Function Enable Section" FUNC_PAGE_LOCK_WITH_END_4K 0
key "Project Function Enable Section" FUNC_PAGE_LOCK_WITH_12K 0
rm -r "$DRIVER/tin"
ln -s "$BUILT/tin" "$DRIVER/"

# The LCD page on a chip with LCD RAM (RQ36L16: 27 segments, 4 commons, RAM at F000H): the view
# switch and the chosen PAT and LCD files go into the settings file; the next session starts
# Segmora with that LCD file, makes the blocks once, publishes the chosen paths, and tells it when
# the download's target session stops. With the switch off the next session starts no editor.
echo '<?xml version="1.0"?><Project></Project>' >lcd.lmproj
printf ':03000000020040BB\n:0200400080FE40\n:00000001FF\n' >lcd.hex
echo PAT >my.pat
printf 'RQ36L16\n' >panel.lcd
export CHIP=RQ36L16 PROJECT=lcd
drive lcd.out "open settings" "tab 5125" "expect 5029 1" "check 5029 0" "check 5029 1" "file $WORK/my.pat" \
    "click 5046" "file $WORK/panel.lcd" "click 5049" "expect 5048 $WORK/panel.lcd" "shot drive_lcd_page" ok
SETTINGS=lcd_.tin key "Project LCD state" LCD_VIEW 1
SETTINGS=lcd_.tin key "Project LCD state" "LCD pat path" "$WORK/my.pat"
SETTINGS=lcd_.tin key "Project LCD state" "LCD lcd path" "$WORK/panel.lcd"
RQ36_STANDIN_LOG=$WORK/segmora.log drive lcd2.out init download init reset uninit
expect lcd2.out "RESULT reset 0"
for _ in 1 2 3 4 5 6 7 8 9 10; do [ "$(grep -c '^MSG 0x402 ' segmora.log 2>/dev/null)" -ge 3 ] && break; sleep 0.5; done
expect segmora.log "ARGV $DRIVER/ChipData/Segmora $WORK/panel.lcd"
[ "$(grep -c '^MSG 0x408 ' segmora.log)" = 1 ] || { echo "segmora.log: the blocks were not made once"; fail=1; }
[ "$(grep -c '^ARGV ' segmora.log)" = 1 ] || { echo "segmora.log: the editor was started more than once"; fail=1; }
# The messages after the blocks and the handle, in order: the first exchange (chip, project, PAT,
# start, RAM), the download's stop (stopped, LCD file), the second start (chip, project, PAT, LCD
# file, start, RAM), the RAM of the reset's stop and the end of the session (stopped, LCD file:
# once by the end itself and once more by the lost connection that follows it).
pat=$WORK/my.pat lcdfile=$WORK/panel.lcd
grep '^MSG ' segmora.log | grep -v '^MSG 0x408 \|^MSG 0x409 ' | cut -d' ' -f2,3 >segmora.msgs
cat >segmora.wanted <<ZZ
0x405 17
0x406 $((${#WORK} + 2))
0x40A $((${#pat} + 1))
0x401 0
0x403 256
0x402 0
0x404 ${#lcdfile}
0x405 17
0x406 $((${#WORK} + 2))
0x40A $((${#pat} + 1))
0x404 ${#lcdfile}
0x401 0
0x403 256
0x403 256
0x402 0
0x404 ${#lcdfile}
0x402 0
0x404 ${#lcdfile}
ZZ
cmp -s segmora.wanted segmora.msgs || { echo "segmora.log: messages (-wanted +found):"; diff segmora.wanted segmora.msgs; fail=1; }
grep -qxE "BLOCK shareChipInfo_[0-9]+ RQ36L16;27;4;0;0;" segmora.log || { echo "segmora.log: no chip block"; fail=1; }
grep -qxE "BLOCK sharePatDir_[0-9]+ $pat" segmora.log || { echo "segmora.log: no PAT block"; fail=1; }
grep -qxE "BLOCK shareLCDFileName_[0-9]+ $lcdfile" segmora.log || { echo "segmora.log: no LCD file block"; fail=1; }
drive lcd3.out "open settings" "tab 5125" "expect 5029 1" "check 5029 0" ok
SETTINGS=lcd_.tin key "Project LCD state" LCD_VIEW 0
hwnd=$(grep -i '^LCD win hwnd' lcd_.tin || true)
: >segmora.log
RQ36_STANDIN_LOG=$WORK/segmora.log drive lcd4.out init download init reset uninit
expect lcd4.out "RESULT reset 0"
# A started editor has logged and opened its window before the driver goes on, and the driver
# saves its process in the settings file.
[ "$(grep -i '^LCD win hwnd' lcd_.tin || true)" = "$hwnd" ] || { echo "the LCD view switched off saved a new editor"; fail=1; }
[ -s segmora.log ] && { echo "the LCD view switched off still started the editor:"; cat segmora.log; fail=1; }
unset CHIP PROJECT

# Target Setup through the options button: "Debug Dlg" leads to it; "&Cache Memory" sets bit 1 of
# the default flags 0x700 (0x702 = 1794) in the host's option text and Cache_MEM in the file.
drive options.out "open options" "expect 5189 1" "shot drive_select_mode" ok "expect 1013 0" "check 1013 1" \
    "shot drive_target_setup" ok
expect options.out "RESULT open 1"
expect options.out "OPTIONS -S1 -B115200 -O1794"
key "Project Data state" Cache_MEM 1

# The touch-key watch from the peripheral menu: a refused channel text and name keep the dialog
# open; the accepted watch keeps its fields and starts Tapview with the model (chip ID 3616A0 ->
# 3616), the address, the count, the memory, the width code, the host window, message 0x414 and 5.
drive watch.out init "open view 0" "shot drive_touch_watch" "set 5039 1g" "expect 5039 1" "set 39502 I:0x100" ok \
    "expect 39502 Find error! " "set 39502 i:0xF8" "set 5039 9" ok "expect 39502 Idata Out of Range! " \
    "set 39502 i:0x20" "set 5039 4" "set 5040 9" ok "expect 5040 8" "set 5045 300" ok
expect watch.out "RESULT open 1"
key "Project Touch state" "Touch var name" i:0x20
key "Project Touch state" "Touch var len" 4
key "Project Touch state" "Touch var bit" 8
key "Project Touch state" "Touch Valve" 300
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s standin.log ] && break; sleep 0.5; done
grep -qE '^Tapview 3616 0x20 4 IRAM 1 0x[0-9A-F]+ 0x414 0x5$' standin.log ||
    { echo "Tapview's arguments:"; cat standin.log; fail=1; }
[ "$(wc -l <standin.log)" = 1 ] || { echo "Tapview started more than once"; fail=1; }
# The next opening shows the kept fields; the menu entry closes the open watch.
drive watch2.out init "open view 0" "expect 39502 i:0x20" "expect 5039 4" "expect 5045 300" "open view 0" \
    "open view 1" "expect 5187 Refresh" "shot drive_xram_view" "open view 1"
expect watch2.out "RESULT open 0"
[ "$(grep -c '^RESULT open 1$' watch2.out)" = 2 ] || { echo "watch2.out: the views did not open"; fail=1; }
[ "$(grep -c '^RESULT open 0$' watch2.out)" = 2 ] || { echo "watch2.out: the views did not close"; fail=1; }

# The engineering pages: a DebugInfo.xml that shows them. A first session leaves the project in the
# state an unchanged sheet saves, so that the sessions after it show what the pages change.
rm "$DRIVER/DebugInfo.xml"
echo '<?xml version="1.0" encoding="UTF-8"?><DebugInfo><ShowDbgDlg>Y</ShowDbgDlg><ShowRiscvDlg>N</ShowRiscvDlg></DebugInfo>' \
    >"$DRIVER/DebugInfo.xml"
: >proj.log
: >proj_Driver.log
drive plain.out init "open settings" ok uninit
state plain.state
[ -s proj.log ] || [ -s proj_Driver.log ] && { echo "the logs wrote while switched off"; fail=1; }

# Debug switches: the log switches and "Skip Read ID" go into the settings file at once (the logs
# write from then on), the message-box switch and the read-ID retry count into the driver context,
# which saves them with the project state.
drive debug.out init "open settings" "tab 5146" "check 5107 1" "check 5111 1" "check 5126 1" "check 5136 1" \
    "set 5085 5" "shot drive_debug_switches" ok uninit
state debug.state
[ -s proj.log ] && [ -s proj_Driver.log ] || { echo "the logs did not write once switched on"; fail=1; }
changes plain.state debug.state <<'EOF'
> KEY [Project Debug state] DBG_LOG = 1
> KEY [Project Debug state] DBG_LOG_DRIVER = 1
> KEY [Project Debug state] DBG_SKIP_READ_ID = 1
< KEY [Project Data state] SHOWMSGBOX_BEFOREDOWNLOAD = 0
> KEY [Project Data state] SHOWMSGBOX_BEFOREDOWNLOAD = 1
< KEY [Project Data state] READID_RETRY_COUNT = 0
> KEY [Project Data state] READID_RETRY_COUNT = 5
EOF
# The next session shows them.
drive debug2.out "open settings" "tab 5146" "expect 5107 1" "expect 5111 1" "expect 5126 1" "expect 5136 1" \
    "expect 5085 5" "expect 5108 0" ok

# Skip switches (Debug2): kept by the driver context, saved with the project state, shown again by
# the next session.
drive skip.out init "open settings" "tab 5148" "check 5131 1" "check 5132 1" "check 5133 1" "check 5134 1" \
    "check 5136 1" "shot drive_skip_switches" ok uninit
state skip.state
changes debug.state skip.state <<'EOF'
< KEY [Project Debug state] SKIP_READ_SFR = 0
> KEY [Project Debug state] SKIP_READ_SFR = 1
< KEY [Project Debug state] SKIP_READ_XRAM = 0
> KEY [Project Debug state] SKIP_READ_XRAM = 1
< KEY [Project Debug state] SKIP_READ_PC = 0
> KEY [Project Debug state] SKIP_READ_PC = 1
< KEY [Project Debug state] SKIP_33TO3A_CHECK = 0
> KEY [Project Debug state] SKIP_33TO3A_CHECK = 1
< KEY [Project Debug state] SKIP_CODEEND_CHECK = 0
> KEY [Project Debug state] SKIP_CODEEND_CHECK = 1
EOF
drive skip2.out init "open settings" "tab 5148" "expect 5131 1" "expect 5132 1" "expect 5133 1" "expect 5134 1" \
    "expect 5136 1" ok
rm "$DRIVER/DebugInfo.xml"
ln -s "$BUILT/DebugInfo.xml" "$DRIVER/"

# The production order form from the general page: the empty-chip burn file is made and read back,
# the typed fields fill a copy of the template next to it, and "Show QTP Form" Yes opens the copy.
# The copy differs from the template only in the chip name in front of its first paragraph and in
# the cells the form fills (the checksum is the one the burn file holds after the chip ID).
printf '#!/bin/sh\necho "$@" >>"%s/opened.log"\n' "$WORK" >opener
chmod +x opener
state form0.state
RQ36_OPEN_COMMAND=$WORK/opener drive form.out "open settings" "click 5076" "expect 5063 1" "expect 5071 Default" \
    "set 5054 Calvane Works" "set 5055 0912-345678" "set 5056 C-0042" "set 5057 SOP16" "set 5066 TRAY-7" \
    "set 5069 5V" "set 5073 Remote" "set 5070 R12" "set 5058 V1.2" "set 5059 A3" "set 5077 rush order" \
    "shot drive_order_form" "answer yes" ok ok
made="proj_Empty.jorv proj_Empty.jorv.bin proj_Empty.jorv.crc proj_Empty.jorv.crc2 proj_Empty_QTP.docx"
state form.state $made
changes form0.state form.state <<<"$(for f in $made; do echo "> FILE $f made"; done)"
expect opened.log "$WORK/proj_Empty_QTP.docx"
checksum=$(python3 - proj_Empty.jorv <<'EOF'
import sys
image = bytearray()
for line in open(sys.argv[1]):
    if line[7:9] == "01":
        break
    if line[7:9] == "00":
        image += bytes.fromhex(line.strip()[9:-2])
image = image[:-16]
base = len(image) // 0x1000 * 0x1000
print("%02X%02X" % (image[base + 5], image[base + 6]))
EOF
)
# RQ36F16's default bytes E4 7F give the five option lines.
python3 "$HERE/docx_check.py" "$BUILT/../ChipData/QTP form1.docx" proj_Empty_QTP.docx <<EOF || fail=1
PARA 1 RQ36F16 QTP production order form
CELL 2 2 Calvane Works
CELL 2 4 0912-345678
CELL 3 2 C-0042
CELL 3 4 SOP16
CELL 4 1 Label on dice tray: | TRAY-7
CELL 5 2 $WORK/proj_Empty.jorv
CELL 6 2 5V
CELL 6 4 Default
CELL 6 6 Remote
CELL 7 2 R12
CELL 7 4 $checksum
CELL 9 1 01. Oscillator:IRC 16MHz | 02. LVR level:LVR 2.7V | 03. Watchdog:Disabled | 04. Reset pin:Reset pin | 05. Code protect:Off
CELL 10 2 V1.2
CELL 10 4 A3
CELL 11 1 Other: | rush order
EOF

# "Compile + Make Jorv" on the general page writes the make package of this project beside it and
# shows its batch path: the project file, the output and its folder are those of the session.
drive make.out "open settings" "check 5039 1" "expect 5085 .\\_Make_proj\\run.bat" ok "expect 5039 1" ok
expect make.out "RESULT open 1"
expect _Make_proj/run.bat $'".\\_Make_proj\\Dorrin.exe"\r'
for line in "<ProjectFileName>proj.lmproj</ProjectFileName>" "<ChipName>RQ36F16</ChipName>" \
    "<DllName>RQ36Dll</DllName>" "<OutFileName>proj</OutFileName>" "<OutFolderName>$WORK/</OutFolderName>"; do
    expect _Make_proj/Dorrin.xml $'\t'"$line"$'\r'
done

# On a full disk (a file-size limit of 0) the package is not made (the box is checked again: the
# session before left it on): the page names the file that could not be written, no file of the
# package is left, and the session ends without a notice at the driver's unload that nobody could
# answer.
rm -rf _Make_proj
(
    ulimit -f 0
    export LC_ALL=C # the reason as the C library says it
    timeout 120 "$DRIVER/rq36ui-drive" --driver "$DRIVER/RQ36Dll.so" --chip RQ36F16 --project "$WORK/proj" --sim \
        "open settings" "check 5039 0" "check 5039 1" ok 2>&1
) | cat >make_full.out # through a pipe: the limit would stop the output file's writes too
[ "${PIPESTATUS[0]}" = 0 ] || { echo "rq36ui-drive failed on a full disk:"; cat make_full.out; fail=1; }
expect make_full.out "BOX The make package $WORK/_Make_proj is not complete: $WORK/_Make_proj/Dorrin.exe cannot be written: File too large"
[ -z "$(ls -A _Make_proj 2>/dev/null)" ] || { echo "_Make_proj: files left on a full disk: $(ls -A _Make_proj)"; fail=1; }

exit $fail
