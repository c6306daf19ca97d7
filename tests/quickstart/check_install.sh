#!/usr/bin/env bash
# cmake --install of the build into a fresh folder, then the package used from that folder alone,
# with its bin/ as the only folder of the package on PATH: every program and manual the manuals use
# is there and every link of the installed manuals leads to an installed file; the README's quick
# start (bin/, inc/, lib/ without variables), a program debugged to a breakpoint by rq36host on
# rq36sim (the driver folder) and downloaded by rq36probe, the LCD chip RQ36L16 initialised (the
# LCD editor stand-in beside the driver), and touchtool/README.md's tkcore road with its download
# into rq36sim (the touch-key tool's program folder with the driver in it). The manuals' marked
# examples run from an install too (doc_commands).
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
    bin/rq36probe bin/rq36ui-drive bin/tkcore inc/sfr8052.h inc/stdarg.h lib/TAMSKS.LIB lib/TAMSKFPL.LIB \
    lib/startup.a51 lib/model_large.a51 docs/compiler.md docs/linker.md docs/programs.md docs/status.md \
    docs/README.md docs/driver.md docs/touchtool.md docs/tools.md docs/runtime.md rq36driver/RQ36Dll.so \
    rq36driver/ChipInfo.xml rq36driver/ChipData/Segmora rq36driver/ChipData/Tapview palmora/tkcore \
    palmora/RQ36Dll.so palmora/data; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
# Every relative link of the installed manuals names an installed file.
python3 - "$prefix/docs" <<'LINKS'
import os, re, sys
docs = sys.argv[1]
broken = [(name, target) for name in sorted(os.listdir(docs)) if name.endswith(".md")
          for target in re.findall(r"\]\(([^)#:]+)\)", open(os.path.join(docs, name)).read())
          if not os.path.exists(os.path.join(docs, target))]
for name, target in broken:
    print("docs/%s: the link %s leads nowhere in the install" % (name, target), file=sys.stderr)
# The README's links to the manuals stay links, to their installed names.
readme = open(os.path.join(docs, "README.md")).read()
lost = [m for m in ("compiler.md", "linker.md", "tools.md") if "](%s)" % m not in readme]
for m in lost:
    print("docs/README.md: no link to %s" % m, file=sys.stderr)
# No installed manual names another by its source path (docs/NAME.md, FOLDER/README.md) where the
# install holds it as NAME.md or FOLDER.md beside it.
def installed_name(path):
    folder, name = path.split("/")
    return name if folder == "docs" else folder + ".md"
source_names = [(name, path) for name in sorted(os.listdir(docs)) if name.endswith(".md")
                for path in re.findall(r"(?<![\w./-])((?:docs/[\w-]+\.md)|(?:[\w-]+/README\.md))",
                                       open(os.path.join(docs, name)).read())
                if os.path.exists(os.path.join(docs, installed_name(path)))]
for name, path in source_names:
    print("docs/%s names %s, installed as %s" % (name, path, installed_name(path)), file=sys.stderr)
sys.exit(1 if broken or lost or source_names else 0)
LINKS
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

# The same program downloaded by rq36probe into a simulated board: both take the install's driver
# folder, where bin/ leads them, without --driver-dir.
driver=$(dirname "$(readlink -f "$(command -v rq36probe)")")
[ "$driver" = "$(readlink -f "$prefix/rq36driver")" ] || { echo "bin/rq36probe leads to $driver" >&2; exit 1; }
rq36sim --chip RQ36F16 --socket "$work/board" >sim.txt 2>&1 &
sim=$!
timeout 10 sh -c 'until grep -q ready sim.txt; do sleep 0.1; done' || { cat sim.txt; echo "rq36sim did not start" >&2; exit 1; }
RQ36_BOARD=sim:$work/board rq36probe download RQ36F16 counter.hex >probe.txt 2>&1 ||
    { cat probe.txt; echo "rq36probe download failed from the install" >&2; exit 1; }
kill "$sim"
wait "$sim" || true

# A chip with an LCD: init starts the LCD editor stand-in of the installed driver folder.
rq36host --chip RQ36L16 --project "$work/counter" --sim --time-limit 30 init uninit >lcd.txt 2>&1 ||
    { cat lcd.txt; echo "RQ36L16 init failed from the install" >&2; exit 1; }
grep -q 'RESULT init 0' lcd.txt || { cat lcd.txt; echo "RQ36L16 init failed from the install" >&2; exit 1; }

# The touch-key tool's road as touchtool/README.md prints it, tkcore found on PATH.
commands=$(sed -n 's/^    \(tkcore \(new\|edit\|check\|headers\|build\|download\) .*\)$/\1/p' \
    "$source_root/touchtool/README.md" | sed 's/ *#.*$//')
[ -n "$commands" ] || { echo "no tkcore road in touchtool/README.md" >&2; exit 1; }
while IFS= read -r command; do
    eval "$command" >out.txt 2>err.txt || { cat out.txt err.txt; echo "failed from the install: $command" >&2; exit 1; }
done <<<"$commands"
test -s flash.bin || { echo "tkcore download read nothing back" >&2; exit 1; }
echo "install: the quick start, rq36host and rq36probe on rq36sim, RQ36L16 init and tkcore download --sim work from $prefix alone"
