#!/usr/bin/env bash
# Compares what two builds of the tool chain write, byte for byte, over the corpus the tests use:
# a restructuring of tamsk, fennic or jvAsm must leave every output as it was.
#
#   scripts/compare-builds.sh [-j JOBS] [--quick] [--only REGEX] [--keep DIR [--reuse-a]] BUILD_A BUILD_B
#
# BUILD_A and BUILD_B are build trees (or installed layouts) with bin/ (tamsk, fennic, omflib,
# jvHexo), inc/ (the compiler's headers) and lib/ (the run-time libraries); Release builds are
# fastest (targets tamsk fennic omflib jvHexo runtime_libraries). Compared are:
# - the run-time libraries of lib/ themselves (jvAsm and omflib made them) and the headers of inc/;
# - the programs of tests/programs (and examples/fibonacci.c) with the support modules, compiled
#   with CODE (object module, listing) and with SRC (SRC file, listing) in SMALL, COMPACT and
#   LARGE at every OPTIMIZE level and the default with both emphases, then linked as run.sh links
#   them (absolute module, map, HEX of jvHexo), in LARGE also with NOOVERLAY;
# - the programs compiled for the other cores (80C251 source and binary mode, MODE2, MODE2PP,
#   the extended variant through the name tamskx, alone and with MOD_MX51P (which only it
#   takes), the dual data pointer and the multiply/divide unit, OMF2 and DEBUG OBJECTEXTEND):
#   object module and listing;
# - every C fixture of tests/fixtures (the operator corpus among them) in the same models and
#   cores, with the controls of its NAME.controls, and NAME_mx fixtures through tamskx.
# The tools' messages and exit codes are compared too. --quick takes OPTIMIZE(0), (11) and the
# default level with SPEED only, the fixtures in one model per level, and the other cores at the
# default level on the programs and the code fixtures (a sample for CI); --only takes the cases
# whose name matches REGEX (grep -E; the names are printed with --keep in DIR/cases). --reuse-a
# keeps the side-A outputs an earlier run with the same BUILD_A left in the --keep DIR and builds
# only the cases it lacks: one reference, compared against several builds, is built once.
#
# Both builds run in the same folder one after the other, from copies of their tools at paths of
# the same length (the standard headers from one copy of BUILD_A's inc/, named by ZADERORE, as the
# make-information record holds their paths), with the clock stopped at one time (preloaded time() and fstat()): the listings' dates,
# the make-information record's time and the invocation lines then agree, and the only text
# normalised is the tools' own folder in the invocation lines of listings, SRC files and maps.
# Prints every differing file (DIR/A/CASE/FILE against DIR/B/CASE/FILE; --keep keeps DIR) and a
# summary. Exit code: 0 all equal, 1 a difference, 2 usage or setup error.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
self="$root/scripts/$(basename "$0")"

# The levels and emphases of the programs and of the fixtures' plain-8051 cases.
all_levels="0 1 2 3 4 5 6 7 8 9 10 11 default"
quick_levels="0 11 default"
fixture_levels="0 3 8 11 default"
# --quick: the fixtures in one model at each level.
quick_fixture_cells="SMALL:0 COMPACT:11 LARGE:default"
models="SMALL COMPACT LARGE"
# The other cores and output forms, each a set of controls ("tamskx" is the extended variant,
# the compiler called by that name; plain tamsk refuses MOD_MX51P with a fatal error).
core_sets=("MODSRC" "MODBIN" "MODE2" "MODE2PP" "MODE2PP OMF2" "tamskx" "tamskx MOD_MX51P" "MODDP2"
    "MDU_R515" "OMF2" "DEBUG OBJECTEXTEND")
core_levels="0 default"
quick_core_levels="default"
# The fixture folders holding C sources, and those of them that --quick compiles for the other cores.
fixture_folders="codegen crashes expressions initialisers jumps locations objects operators sized src symbols"
quick_core_folders="codegen objects operators src"
support_modules="progio progfloat progcycles"

usage() {
    sed -n '5p' "$0" >&2
    exit 2
}

# ---------------------------------------------------------------------------------------------
# One case, run by xargs: CASE_ID KIND ARGS... Builds it with side A and then side B in the same
# folder and writes $out/result/CASE_ID: the differing files, one a line (empty: equal).
# ---------------------------------------------------------------------------------------------

# Runs a tool of the current side, logging its command line, messages and exit code.
tool() {
    local status=0
    {
        echo "\$ $*"
        "$@" 2>&1 || status=$?
        echo "exit $status"
    } >>"$run/commands.log"
    return $status
}

# The programs (and the support modules) in one model, level and emphasis: compiled, linked.
case_programs() {
    local model=$1 level=$2 emphasis=$3 controls=("$1" "INCDIR($root/tests/programs/support)")
    local optimize=$level
    [ "$level" = default ] && optimize=
    [ -n "$emphasis" ] && optimize="${optimize:+$optimize,}$emphasis"
    [ -n "$optimize" ] && controls+=("OPTIMIZE($optimize)")
    local name
    mkdir src
    cp -p ./*.c src/
    for name in $support_modules; do
        tool tamsk "$name.c" "${controls[@]}" CODE || true
        (cd src && tool tamsk "$name.c" "${controls[@]}" SRC) || true
    done
    tool omflib PROGIO.LIB $(printf '%s.OBJ ' $support_modules) || true
    for name in $program_names; do
        tool tamsk "$name.c" "${controls[@]}" CODE || true
        (cd src && tool tamsk "$name.c" "${controls[@]}" SRC) || true
        [ -f "$name.OBJ" ] || continue
        local link=()
        if [ -f "$name.link" ]; then
            while IFS= read -r line; do
                case "$line" in '#'* | '') ;; *) link+=("$line") ;; esac
            done <"$name.link"
        fi
        tool fennic "$name.OBJ,PROGIO.LIB" TO "$name" NOAMAKE "RAMSIZE(256)" ${link[@]+"${link[@]}"} || true
        [ -f "$name" ] && { tool jvHexo "$name" || true; }
        if [ "$model" = LARGE ]; then
            tool fennic "$name.OBJ,PROGIO.LIB" TO "$name.nov" NOAMAKE "RAMSIZE(256)" NOOVERLAY || true
            [ -f "$name.nov" ] && { tool jvHexo "$name.nov" || true; }
        fi
    done
    # The sources of the SRC compiles are no output.
    rm -f src/*.c
}

# C sources of one folder compiled with the given controls (the programs: also the support
# modules); NAME_mx and the set "tamskx" through the extended variant's name.
case_sources() {
    local folder=$1
    shift
    local compiler=tamsk controls=() control
    for control in "$@"; do
        case "$control" in tamskx) compiler=tamskx ;; *) controls+=("$control") ;; esac
    done
    local file name extra
    for file in "$folder"/*.c; do
        name="$(basename "$file" .c)"
        extra=()
        [ -f "$folder/$name.controls" ] && read -r -a extra <"$folder/$name.controls"
        local program=$compiler
        [[ "$name" == *_mx ]] && program=tamskx
        tool "$program" "$name.c" "INCDIR($root/tests/programs/support)" "${controls[@]}" \
            ${extra[@]+"${extra[@]}"} CODE || true
    done
}

run_case() {
    local id=$1 kind=$2
    shift 2
    local base="$out/work/$id" side
    rm -rf "$base"
    mkdir -p "$base/in"
    # The inputs, copied once so that both sides see the same files and times.
    case "$kind" in
    programs)
        cp -p "$root"/tests/programs/*.c "$root"/tests/programs/*.link "$root/examples/fibonacci.c" \
            "$root"/tests/programs/support/*.c "$base/in/"
        ;;
    sources)
        local folder=$1
        cp -p "$folder"/*.c "$base/in/"
        ;;
    esac
    for side in A B; do
        [ $side = A ] && [ -n "$reuse_a" ] && [ -d "$out/A/$id" ] && continue
        run="$base/run"
        rm -rf "$run"
        cp -a "$base/in" "$run"
        (
            cd "$run"
            export PATH="$out/tools/$side/bin:$PATH"
            export LD_PRELOAD="$out/fixed_time.so" ASAN_OPTIONS="verify_asan_link_order=0:${ASAN_OPTIONS:-}"
            export TMP="$run" ZADERORE="$out/inc"
            case "$kind" in
            programs)
                case_programs "$@"
                ;;
            sources)
                local folder=$1
                shift
                case_sources "$folder" "$@"
                ;;
            esac
        )
        rm -rf "$out/$side/$id"
        mkdir -p "$out/$side"
        mv "$run" "$out/$side/$id"
        # The inputs themselves are not compared.
        (cd "$base/in" && find . -type f) | while IFS= read -r f; do rm -f "$out/$side/$id/$f"; done
    done
    compare_trees "$out/A/$id" "$out/B/$id" >"$out/result/$id"
    rm -rf "$base"
}

# Prints the files of two trees that differ: a file only in one of them, or one whose bytes
# differ, listings, SRC files, maps and the command log after each side's tool folder is written
# as "tools/X". One pass over both trees (a process or two per file made the comparison of a
# case of the programs take as long as building it).
compare_trees() {
    python3 - "$1" "$2" "$out/tools/A/" "$out/tools/B/" <<'EOF_COMPARE'
import os
import sys

tree_a, tree_b, tools_a, tools_b = sys.argv[1:5]
texts = (".LST", ".SRC", ".M51", ".MAP", ".lst", ".map", ".m51")


def regular_files(tree):
    found = set()
    for folder, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                found.add(os.path.relpath(path, tree))
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


files_a = regular_files(tree_a)
files_b = regular_files(tree_b)
for name in sorted(files_a | files_b):
    if name not in files_a or name not in files_b:
        print("%s (only in %s)" % (name, "A" if name in files_a else "B"))
        continue
    a = read(os.path.join(tree_a, name))
    b = read(os.path.join(tree_b, name))
    if a == b:
        continue
    if name.endswith(texts) or name == "commands.log":
        tools = b"tools/X/"
        if a.replace(tools_a.encode(), tools) == b.replace(tools_b.encode(), tools):
            continue
    print(name)
EOF_COMPARE
}

if [ "${1:-}" = --run-case ]; then
    shift
    # shellcheck disable=SC2086
    run_case $1
    exit 0
fi

# ---------------------------------------------------------------------------------------------
# The driver.
# ---------------------------------------------------------------------------------------------
jobs=2
quick=
keep=
only=
reuse_a=
while [ $# -gt 0 ]; do
    case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --quick) quick=1; shift ;;
    --keep) keep="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --reuse-a) reuse_a=1; shift ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -eq 2 ] || usage
[ -z "$reuse_a" ] || [ -n "$keep" ] || usage
build_a="$(cd "$1" && pwd)" || usage
build_b="$(cd "$2" && pwd)" || usage
for build in "$build_a" "$build_b"; do
    for t in tamsk fennic omflib jvHexo; do
        [ -x "$build/bin/$t" ] || { echo "compare-builds: no $build/bin/$t" >&2; exit 2; }
    done
    for d in inc lib; do
        [ -d "$build/$d" ] || { echo "compare-builds: no $build/$d" >&2; exit 2; }
    done
done

if [ -n "$reuse_a" ] && [ -d "$keep/A" ]; then
    out="$(cd "$keep" && pwd)"
    # Side A's outputs hold the folder's path, so they are kept only for the same tools.
    for t in tamsk fennic omflib jvHexo; do
        cmp -s "$build_a/bin/$t" "$out/tools/A/bin/$t" || { echo "compare-builds: $keep/A is not from $build_a" >&2; exit 2; }
    done
    diff -r -q "$build_a/lib" "$out/tools/A/lib" >/dev/null || { echo "compare-builds: $keep/A is not from $build_a" >&2; exit 2; }
    rm -rf "$out/B" "$out/result" "$out/work" "$out/tools" "$out/inc"
elif [ -n "$keep" ]; then
    rm -rf "$keep"
    mkdir -p "$keep"
    out="$(cd "$keep" && pwd)"
else
    out="$(mktemp -d "${TMPDIR:-/tmp}/compare-builds-XXXXXX")"
    trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out/result" "$out/work"

# Copies of each side's tools at paths of equal length: the tools name their own path (found
# through /proc/self/exe) in listings, and fennic finds lib/ beside bin/.
for side in A B; do
    build=$build_a
    [ $side = B ] && build=$build_b
    mkdir -p "$out/tools/$side/bin"
    for t in tamsk fennic omflib jvHexo; do cp "$build/bin/$t" "$out/tools/$side/bin/"; done
    ln -s tamsk "$out/tools/$side/bin/tamskx"
    cp -a "$build/lib" "$out/tools/$side/"
done
cp -a "$build_a/inc" "$out/inc"

# The stopped clock every program sees (scripts/fixed_time.c).
"${CC:-cc}" -shared -fPIC -O2 -o "$out/fixed_time.so" "$root/scripts/fixed_time.c" -ldl || exit 2

program_names="$(cd "$root/tests/programs" && for f in *.c; do [ -f "${f%.c}.expected" ] && echo "${f%.c}"; done) fibonacci"
export out root program_names support_modules reuse_a

# The cases, one a line.
levels=$all_levels
emphases="SPEED SIZE"
c_levels=$core_levels
core_folders=$fixture_folders
fixture_cells=
for model in $models; do
    for level in $fixture_levels; do fixture_cells+=" $model:$level"; done
done
if [ -n "$quick" ]; then
    levels=$quick_levels
    emphases="SPEED"
    c_levels=$quick_core_levels
    fixture_cells=$quick_fixture_cells
    core_folders=$quick_core_folders
fi
{
    for model in $models; do
        for level in $levels; do
            for emphasis in $emphases; do
                echo "programs-$model-o$level-$emphasis programs $model $level $emphasis"
            done
        done
    done
    for folder in $fixture_folders; do
        for cell in $fixture_cells; do
            model=${cell%:*} level=${cell#*:} opt=
            [ "$level" != default ] && opt="OPTIMIZE($level)"
            echo "$folder-$model-o$level sources $root/tests/fixtures/$folder $model $opt"
        done
    done
    for set in "${core_sets[@]}"; do
        for level in $c_levels; do
            opt=
            [ "$level" != default ] && opt="OPTIMIZE($level)"
            tag="${set// /-}-o$level"
            echo "programs-$tag sources $root/tests/programs $set $opt"
            for folder in $core_folders; do
                echo "$folder-$tag sources $root/tests/fixtures/$folder $set $opt"
            done
        done
    done
} | grep -E -- "^[^ ]*(${only:-.})" >"$out/cases" || true
count=$(wc -l <"$out/cases")
echo "compare-builds: $count cases, $jobs at a time ($build_a against $build_b)"

status=0
# The run-time libraries and the headers.
for f in "$build_a"/lib/* "$build_a"/inc/*; do
    name="${f#"$build_a"/}"
    if ! cmp -s "$f" "$build_b/$name"; then
        echo "differs: $name"
        status=1
    fi
done

xargs -r -P "$jobs" -d '\n' -n 1 "$self" --run-case <"$out/cases" || {
    echo "compare-builds: a case failed to run" >&2
    exit 2
}

differing=0
files=0
while IFS= read -r line; do
    id=${line%% *}
    n=$(find "$out/A/$id" -type f | wc -l)
    files=$((files + n))
    if [ -s "$out/result/$id" ]; then
        while IFS= read -r f; do
            echo "differs: $id/$f"
            differing=$((differing + 1))
        done <"$out/result/$id"
    fi
done <"$out/cases"
[ $differing -eq 0 ] || status=1
echo "compare-builds: $files files in $count cases compared, $differing differ"
[ $status -eq 0 ] && echo "compare-builds: the builds write the same" || echo "compare-builds: the builds differ"
exit $status
