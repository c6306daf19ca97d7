#!/usr/bin/env bash
# tkcore download on a design of RQ36KA1100 through the fake driver library, with a stand-in for
# the simulated board: the design is built with the real tool chain, the board program is started
# from the program folder with the chip and a private socket, the driver is given that board and no
# UI, the flash is read back as long as the image, and the board program is ended at exit.
set -euo pipefail
program="$1"
driver="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$program" "$work/program"
cp "$driver" "$work/program/RQ36Dll.so"
cat > "$work/program/rq36sim" <<'SIM'
#!/usr/bin/env bash
printf '%s\n' "$*" > "$SIM_LOG"
trap 'echo ended >> "$SIM_LOG"; exit 0' TERM
echo starting
echo ready
while :; do sleep 0.05; done
SIM
chmod +x "$work/program/rq36sim"
unset RQ36_BOARD RQ36_UI
export PALMORA_HOME="$work/program" TMPDIR="$work" SIM_LOG="$work/sim.log"
export FAKE_DRIVER_LOG="$work/driver.log" FAKE_DRIVER_BOARD_LOG=1 FAKE_DRIVER_IMAGE_SIZE=0x60
head -c 256 /dev/urandom > "$work/flash.bin"
export FAKE_DRIVER_FLASH="$work/flash.bin"
tk="$work/program/tkcore"
cd "$work"

"$tk" new "RQ36KA1100 28-SOP FTK" ka.jvtkpro
"$tk" edit ka.jvtkpro --assign P0.0=TK --assign P0.1=TK --assign P0.2=TK
"$tk" download ka.jvtkpro --sim --readback back.bin --answer T_DOWNLOAD_SUCCESS=no > out.txt 2> err.txt ||
  { cat out.txt err.txt; exit 1; }
grep -q '^\[0\] download successfully!$' out.txt
sim_dir=$(sed -n 's/^--driver-dir \(.*\) --chip RQ36KA1100 --socket \(.*\)\/board$/\2/p' "$work/sim.log")
[ -n "$sim_dir" ] || { echo "rq36sim arguments:"; cat "$work/sim.log"; exit 1; }
grep -q "^--driver-dir $work/program/\? --chip" "$work/sim.log"
[ "$(tail -n 1 "$work/sim.log")" = ended ] || { echo "rq36sim was not ended"; exit 1; }
grep -qx "board=sim:$sim_dir/board ui=none" driver.log
grep -q '^VERIFY total=0x45 ' driver.log
head -c 96 flash.bin | cmp - back.bin
[ ! -e "$sim_dir" ] || { echo "the board's private folder stayed"; exit 1; }

# Without --sim the driver finds its board itself, still without windows.
rm driver.log
"$tk" download ka.jvtkpro --answer T_DOWNLOAD_SUCCESS=no > out.txt 2> err.txt || { cat out.txt err.txt; exit 1; }
grep -qx "board= ui=none" driver.log

# A board program that ends before it is ready: the download stops with its output.
printf '#!/bin/sh\necho "no chip NAME"\nexit 1\n' > "$work/program/rq36sim"
if "$tk" download ka.jvtkpro --sim 2> err.txt; then echo "download without a board"; exit 1; fi
grep -q 'rq36sim ended before it was ready: no chip NAME' err.txt
echo "tkcore download: the board started, given to the driver and ended; the flash read back"
