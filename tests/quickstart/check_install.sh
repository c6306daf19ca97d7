#!/usr/bin/env bash
# cmake --install of the build into a fresh folder, then the package used from that folder alone,
# with its bin/ as the only folder of the package on PATH: the README's quick start (bin/, inc/,
# lib/ without variables), a program debugged to a breakpoint by rq36host on rq36sim (the driver
# folder), and touchtool/README.md's tkcore road with its download into rq36sim (the touch-key
# tool's program folder with the driver in it).
#
#   check_install.sh BUILD README
set -euo pipefail
[ $# -eq 2 ] || { sed -n 8p "$0" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
source_root="$(cd "$(dirname "$2")" && pwd)"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/toolchain-install-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
for f in bin/tamsk bin/tamskx bin/fennic bin/jvHexo bin/jvAsm bin/omflib bin/omfdump bin/rq36host bin/rq36sim \
    bin/tkcore inc/sfr8052.h inc/stdarg.h lib/TAMSKS.LIB lib/TAMSKFPL.LIB lib/startup.a51 lib/model_large.a51 \
    docs/compiler.md docs/README.md docs/driver.md docs/touchtool.md rq36driver/RQ36Dll.so rq36driver/ChipInfo.xml \
    palmora/tkcore palmora/RQ36Dll.so palmora/data; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
python3 "$here/check_quickstart.py" --path "$2" "$prefix/bin"

export PATH="$prefix/bin:/usr/bin:/bin"
unset RQ36_BOARD PALMORA_HOME TAMSKLIB ZADERORE
work="$prefix/work"
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp" RQ36_UI=none
cd "$work"

# The IDE's road: a program from C source to a breakpoint, the chip keeping 0033H-003AH.
cp "$source_root/driver/tests/e2e/counter.c" .
tamsk counter.c DEBUG >/dev/null
fennic counter.OBJ TO counter NOAMAKE "CODE(0040H-3BFFH)" >/dev/null
jvHexo counter >/dev/null
rq36host --chip RQ36F16 --project "$work/counter" --sim --time-limit 30 init download init reset "break bump" go \
    "read counter 2" uninit >debug.txt 2>&1 || { cat debug.txt; echo "rq36host failed from the install" >&2; exit 1; }
grep -q 'RESULT download 0' debug.txt && grep -q '^STOP 0x' debug.txt ||
    { cat debug.txt; echo "rq36host did not stop at the breakpoint" >&2; exit 1; }

# The touch-key tool's road as touchtool/README.md prints it, tkcore found on PATH.
commands=$(sed -n 's/^    \(tkcore \(new\|edit\|check\|headers\|build\|download\) .*\)$/\1/p' \
    "$source_root/touchtool/README.md" | sed 's/ *#.*$//')
[ -n "$commands" ] || { echo "no tkcore road in touchtool/README.md" >&2; exit 1; }
while IFS= read -r command; do
    eval "$command" >out.txt 2>err.txt || { cat out.txt err.txt; echo "failed from the install: $command" >&2; exit 1; }
done <<<"$commands"
test -s flash.bin || { echo "tkcore download read nothing back" >&2; exit 1; }
echo "install: the quick start, rq36host on rq36sim and tkcore download --sim work from $prefix alone"
