# Sourced by run.sh and random/check.sh: finds the tool chain when the environment does not name
# it. TAMSK, FENNIC, OMFLIB and JVHEXO keep the values they have; the unset ones come from the
# bin/ folder of this checkout's first build that has one (build/release, which scripts/demo.sh
# makes, then build/test, which scripts/test.sh makes, then any other build/*), else from PATH.
# fennic finds the run-time libraries in lib/ beside its bin/ folder (TAMSKLIB, when set, names
# another folder). find_tools fails with a message when tamsk cannot be found.
find_tools() {
    local root bin=
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
    local candidate
    for candidate in "$root/build/release/bin" "$root/build/test/bin" "$root"/build/*/bin; do
        if [ -x "$candidate/tamsk" ]; then
            bin=$candidate
            break
        fi
    done
    if [ -n "$bin" ]; then
        TAMSK=${TAMSK:-$bin/tamsk} FENNIC=${FENNIC:-$bin/fennic}
        OMFLIB=${OMFLIB:-$bin/omflib} JVHEXO=${JVHEXO:-$bin/jvHexo}
    else
        TAMSK=${TAMSK:-tamsk} FENNIC=${FENNIC:-fennic} OMFLIB=${OMFLIB:-omflib} JVHEXO=${JVHEXO:-jvHexo}
    fi
    export TAMSK FENNIC OMFLIB JVHEXO
    if ! command -v "$TAMSK" >/dev/null; then
        echo "no tamsk: build the tool chain first (scripts/demo.sh), or set TAMSK, FENNIC, OMFLIB and JVHEXO" >&2
        return 1
    fi
}
