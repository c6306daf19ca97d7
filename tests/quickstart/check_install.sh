#!/usr/bin/env bash
# cmake --install of the build into a fresh folder, then the README's quick start with that
# folder's bin/ on PATH: the installed layout (bin/, inc/, lib/) works without variables.
#
#   check_install.sh BUILD README
set -euo pipefail
[ $# -eq 2 ] || { sed -n 5p "$0" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/toolchain-install-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
for f in bin/tamsk bin/tamskx bin/fennic bin/jvHexo bin/jvAsm bin/omflib bin/omfdump inc/sfr8052.h inc/stdarg.h \
    lib/TAMSKS.LIB lib/TAMSKFPL.LIB lib/startup.a51 lib/model_large.a51 docs/compiler.md; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
python3 "$here/check_quickstart.py" --path "$2" "$prefix/bin"
