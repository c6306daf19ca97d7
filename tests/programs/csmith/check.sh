#!/usr/bin/env bash
# Differential check with csmith's programs: each seed's program (csmith with platform.info: 16-bit
# int and pointers), prepared for the dialect (prepare.py), is built by tamsk at each OPTIMIZE level
# given and run in s51; its output must be the reference's.
#
#   check.sh [--model small|compact|large] [--levels "default 0 11"] [--csmith OPTIONS] [--vary]
#            [-j JOBS] [--keep DIR] [--known FILE] (FIRST COUNT | --seeds "SEED...")
#   check.sh --sweep [--model "small compact large"] [--levels "0 1 ... 11 default"] [-j JOBS] ...
#   check.sh --reduce SEED [--model M] [--levels LEVEL] [--csmith OPTIONS] [--vary] [-j JOBS] [--keep DIR]
#
# The reference: the program built by avr-gcc (16-bit int, run in simavr), standard C with the
# 8051's int. The program built for the host (the 8051's type widths, as random/host.sh builds its
# programs) is a quick cross-check: where the two differ, the host's 32-bit int has changed an
# operation or a constant's type (`(-1) >= 0x951F` is 1 with 16-bit int, where 0x951F is unsigned
# int, and 0 on the host), and avr-gcc's output stays the reference (SDCC, which types such a
# constant as the host does, is not asked). Only where avr-gcc's build does not run is the host's
# output taken. SDCC gives its opinion on every wrong checksum and runaway (it takes most of a
# minute per program, so only there). In SMALL and COMPACT the file-scope variables and local
# arrays go to XDATA (prepare.py --xdata): 128 bytes of DATA and a 256-byte PDATA page hold few of
# csmith's programs. --csmith adds options to csmith's (e.g. --no-comma-operators).
#
# --vary draws csmith's size options from the seed (SIZE_OPTIONS below: the number of functions,
# the depth of blocks, the length of an array's dimension, the fields of a structure, the
# complexity of expressions), each in its range for the model; the same seed makes the same
# program again. --sweep checks each seed in one of the models given and at one of the levels
# given (default: all three models, OPTIMIZE(0) to (11) and the default level), the model and the
# level drawn from the seed so that consecutive seeds go round every pair, with --vary; its lines
# name the pair (MODEL.LEVEL=OUTCOME), and the last lines count the outcomes of each model and of
# all. Reduce a failing run with --reduce SEED --model MODEL --levels LEVEL --vary.
#
# One line per seed: "SEED ref=CHECKSUM(roads that agree) LEVEL=OUTCOME[:DETAIL] ...", OUTCOME one
# of
#   ok        the reference's output
#   crash     tamsk ended by a signal or did not end
#   internal  an internal error (error 253, "CANNOT OPTIMIZE FUNCTION", a fatal error)
#   limit     a limit of the dialect (error 210, too many nested calls; error 249, an initialised
#             object of 8 KB or more in RAM or of 64 KB) or of the 8051's memory (error 241, a
#             function's locals too large; the linker's errors L107 address space overflow and L114
#             segment does not fit, and its warning L18, the PDATA segments do not fit their page)
#   refused   another compile or link error: valid C refused, or a gap of prepare.py
#   wrong     a wrong checksum (DETAIL: the checksum tamsk's program printed)
#   output    the right checksum, but other output differs
#   ranaway   the program did not stop in s51
# DETAIL of a build failure is its first diagnostic, spaces made underscores, without its line and
# the number of the triple it names. "/known:FAULT" follows a failure that --known lists, and
# "/FIXED:remove-from-known" an entry that passes now. A seed that no reference builds and runs,
# or whose avr-gcc build does not end in simavr in the time limit (too long for a simulator: s51
# would not end it either), is "noref"; "sdcc=CHECKSUM" ends a line where SDCC gave its opinion.
# With --vary, "csmith=OPTIONS" (commas for spaces) follows the reference. The last line counts
# the outcomes of all runs.
#
# --known FILE: expected failures, one per line "SEED MODEL LEVEL OUTCOME FAULT" (MODEL or LEVEL
# may be *; OUTCOME a kind, or KIND:DETAIL as printed, which must then match; FAULT names the open
# fault, without spaces); '#' starts a comment line.
# --seeds checks the seeds listed instead of COUNT seeds from FIRST on.
# --keep DIR keeps the prepared program of every seed that failed (csmith-SEED-MODEL.c).
# --reduce: reduces the program of SEED with creduce (-j JOBS at a time) while tamsk at LEVEL fails
# the same way (the same diagnostic, or the same kind of wrong output while avr-gcc and the host
# agree), the program staying free of undefined behaviour (gcc's warnings that the unreduced
# program does not draw, the sanitizers), and leaves it in DIR (default: the current folder) as
# csmith-SEED-MODEL-oLEVEL.c.
#
# Tools come from the environment (default: from PATH): TAMSK, FENNIC, TAMSKLIB, JVASM, S51,
# SREC_CAT, SDCC, CC, AVR_GCC, SIMAVR, CSMITH, CREDUCE.
# Exit code: 0 when every run was ok, a limit or a known failure (and no known failure passes
# now), 1 otherwise, 2 on a usage error.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
support="$here/support"
prog_support="$here/../support"
host_types="$here/../random/host-types.sed"

# csmith's choices: no long long (the 8051 has none) and no 64-bit arithmetic; no bit-fields or
# unions, whose layout the dialect gives its own rules (fields read unsigned, longs big-endian);
# arrays of up to two dimensions; expressions and blocks small enough that most programs stay
# within the dialect's ten nested calls.
CSMITH_OPTIONS="--no-longlong --no-math64 --no-bitfields --no-unions --no-packed-struct --no-argc
    --max-array-dim 2 --max-funcs 4 --max-expr-complexity 3 --max-block-depth 3"
# --vary: the size options drawn from the seed, each from 1 to its bound in the model (SMALL's keep
# most programs within 128 bytes of DATA; COMPACT's within the PDATA page).
SIZE_OPTIONS="--max-funcs --max-block-depth --max-array-len-per-dim --max-struct-fields --max-expr-complexity"
SIZE_BOUNDS_LARGE="8 5 10 10 6"
SIZE_BOUNDS_COMPACT="5 4 10 10 4"
SIZE_BOUNDS_SMALL="2 3 10 10 3"
# --sweep's models and levels unless --model and --levels name others.
SWEEP_MODELS="small compact large"
SWEEP_LEVELS="0 1 2 3 4 5 6 7 8 9 10 11 default"
# The run-time limits: a generated program ends in well under a second on the host; in s51 the
# slowest take some seconds.
COMPILE_TIMEOUT=120
RUN_TIMEOUT=60
HOST_TIMEOUT=5
REDUCE_RUN_TIMEOUT=10
# The warnings of gcc that mark undefined behaviour in a reduced program. --reduce leaves out those
# that the unreduced program draws already: gcc sees a variable written twice without a sequence
# point where a call between the two writes gives one. (The test of interest gets its list from
# the environment.)
STRICT_WARNINGS=${STRICT_WARNINGS-"-Werror=uninitialized -Werror=maybe-uninitialized -Werror=return-type
    -Werror=implicit-function-declaration -Werror=int-conversion -Werror=incompatible-pointer-types
    -Werror=array-bounds -Werror=sequence-point"}
# The AVR that runs avr-gcc's build: 16 KB of RAM hold any generated program's data.
AVR_MCU=atmega1284p
AVR_CLOCK=16000000

model=
levels=
jobs=1
keep=
known=
reduce_seed=
worker=
seeds=
vary=
sweep=
usage() {
    sed -n '6,9p' "$0" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    --model) model="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --csmith) CSMITH_OPTIONS="$CSMITH_OPTIONS $2"; shift 2 ;;
    --vary) vary=1; shift ;;
    --sweep) sweep=1; vary=1; shift ;;
    -j) jobs="$2"; shift 2 ;;
    --keep) keep="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    --known) known="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"; shift 2 ;;
    --reduce) reduce_seed="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    --worker) worker="$2"; shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
    esac
done
if [ -n "$sweep" ]; then
    models=${model:-$SWEEP_MODELS} levels=${levels:-$SWEEP_LEVELS}
else
    models=${model:-large} levels=${levels:-default}
fi
for model in $models; do
    case "$model" in small | compact | large) ;; *) usage ;; esac
done
[ -n "$sweep" ] || [ "$(wc -w <<<"$models")" -eq 1 ] || usage

# Makes M the model of what follows: model, MODEL, sdcc_model and support_objects (the support
# modules built for it, below $support_root).
set_model() {
    model=$1 MODEL=${1^^}
    case "$model" in small) sdcc_model=small ;; compact) sdcc_model=medium ;; large) sdcc_model=large ;; esac
    support_objects="$support_root/$model"
}

# The pair of model and level that --sweep gives SEED: the model varies fastest, so that a run of
# as many seeds as there are pairs meets each once.
sweep_cell() {
    local seed=$1 model_list=($models) level_list=($levels)
    echo "${model_list[seed % ${#model_list[@]}]} ${level_list[seed / ${#model_list[@]} % ${#level_list[@]}]}"
}

# The size options that --vary gives SEED in the model: each option of SIZE_OPTIONS from 1 to its
# bound, drawn from a 32-bit hash of the seed (two rounds of xor-shift and multiply, so that
# consecutive seeds draw unrelated sizes).
vary_options() {
    local seed=$1 bounds_name="SIZE_BOUNDS_$MODEL" option options=() k=0 round
    local -a bounds=(${!bounds_name})
    local hash=$((seed & 0xFFFFFFFF))
    for round in 1 2; do
        hash=$((((hash ^ (hash >> 16)) * 0x45D9F3B) & 0xFFFFFFFF))
    done
    hash=$((hash ^ (hash >> 16)))
    for option in $SIZE_OPTIONS; do
        options+=("$option" $((1 + hash % bounds[k])))
        hash=$((hash / bounds[k]))
        k=$((k + 1))
    done
    echo "${options[*]}"
}

# Every function below runs in a work folder for one seed ($dir).

# Writes prog.c: csmith's program for SEED, prepared for the dialect.
generate() {
    local seed=$1 xdata= options=$CSMITH_OPTIONS
    [ "$model" = large ] || xdata=--xdata
    [ -z "$vary" ] || options="$options $(vary_options "$seed")"
    cp "$here/platform.info" "$dir/" &&
        (cd "$dir" && "${CSMITH:-csmith}" --seed "$seed" $options -o csmith.c >/dev/null 2>&1) &&
        python3 "$here/prepare.py" $xdata "$dir/csmith.c" >"$dir/prog.c"
}

# The checksum line of an output file, or "none".
checksum_of() {
    local line
    line=$(grep -m1 '^checksum = ' "$1" 2>/dev/null) || { echo none; return; }
    echo "${line#checksum = }"
}

# The host's and avr-gcc's compilers with the reference roads' options.
host_cc() {
    "${CC:-cc}" -std=gnu99 -O1 -fwrapv -w -DCSMITH_HOST -I"$support" -I"$prog_support" "$@"
}
avr_cc() {
    "${AVR_GCC:-avr-gcc}" -mmcu=$AVR_MCU -Os -w -I"$support" -I"$prog_support" "$@"
}

# The support modules of the reference roads (csmith_crc.c and hostio.c), built once per run of
# check.sh for the host and for the AVR, in $support_root/host and $support_root/avr. Without
# avr-gcc the AVR's are missing, and avr_road builds no program.
build_reference_support() {
    local module
    mkdir -p "$support_root/host" "$support_root/avr"
    for module in csmith_crc hostio; do
        host_cc -c -o "$support_root/host/$module.o" "$support/$module.c" ||
            { echo "the host's compiler does not build $module.c" >&2; return 1; }
        avr_cc -c -o "$support_root/avr/$module.o" "$support/$module.c" >/dev/null 2>&1
    done
    return 0
}

# host.out: the host's build with the 8051's type widths (random/host.sh's approach). Fails when
# the program does not end on the host in HOST_TIMEOUT (some generated programs loop for hours).
host_road() {
    sed -E -f "$host_types" "$dir/prog.c" >"$dir/host.c"
    host_cc -o "$dir/host" "$dir/host.c" "$support_root/host/csmith_crc.o" "$support_root/host/hostio.o" \
        >/dev/null 2>&1 || return 0
    timeout "$HOST_TIMEOUT" "$dir/host" >"$dir/host.out" 2>/dev/null
    [ $? -ne 124 ] || { rm -f "$dir/host.out"; return 1; }
}

# avr.out: avr-gcc's build run in simavr, which prints what the USART sends in colour, each line
# ended by a dot, and its own lines.
avr_road() {
    avr_cc -o "$dir/avr.elf" "$dir/prog.c" "$support_root/avr/csmith_crc.o" "$support_root/avr/hostio.o" \
        >/dev/null 2>&1 || return
    timeout "$RUN_TIMEOUT" "${SIMAVR:-simavr}" -m $AVR_MCU -f $AVR_CLOCK "$dir/avr.elf" 2>&1 |
        sed -e 's/\x1b\[[0-9;]*m//g' | grep -v '^Loaded ' | sed -e 's/\.$//' -e '/^$/d' >"$dir/avr.out"
    local status=${PIPESTATUS[0]}
    grep -q '^PASS 0$' "$dir/avr.out" || rm -f "$dir/avr.out"
    # Still running at the time limit: a program too long for a simulator (the host, much faster,
    # ends it), which s51 would not end either.
    [ "$status" -ne 124 ] || touch "$dir/avr.slow"
}

# sdcc.out: SDCC's build run in s51.
sdcc_road() {
    local module
    for module in "$support/csmith_crc.c" "$prog_support/progio.c" "$dir/prog.c"; do
        (cd "$dir" && timeout "$COMPILE_TIMEOUT" "${SDCC:-sdcc}" -mmcs51 --fsigned-char "--model-$sdcc_model" \
            -I"$support" -I"$prog_support" -c "$module" -o "$(basename "$module" .c).rel" >>sdcc.log 2>&1) || return
    done
    (cd "$dir" && "${SDCC:-sdcc}" -mmcs51 "--model-$sdcc_model" --xram-size 65536 prog.rel csmith_crc.rel \
        progio.rel -o sdcc.ihx >>sdcc.log 2>&1) || return
    run_s51 "$dir/sdcc.ihx" "$dir/sdcc.out"
}

# Runs HEX in s51; OUT gets what the program sent. The console input is a FIFO held open, so that
# only the program's stop command (or the time limit) ends the run. Fails when it did not stop.
run_s51() {
    local status=0
    rm -f "$dir/console" && mkfifo -m 600 "$dir/console"
    exec 3<>"$dir/console"
    timeout "$RUN_TIMEOUT" "${S51:-s51}" -t 8052 -S "in=/dev/null,out=$2" -I "if=xram[0xffff]" -G "$1" \
        <&3 >/dev/null 2>&1 || status=$?
    exec 3>&-
    return $status
}

# The support modules (csmith_crc.c and prog.h's progio.c) as tamsk builds them at LEVEL, once per
# run of check.sh, in $support_objects/LEVEL.
build_support() {
    local level=$1 module controls=("$MODEL" "INCDIR($support;$prog_support)")
    [ "$level" = default ] || controls+=("OPTIMIZE($level)")
    mkdir -p "$support_objects/$level"
    for module in "$support/csmith_crc.c" "$prog_support/progio.c"; do
        cp "$module" "$support_objects/$level/"
        (cd "$support_objects/$level" && "${TAMSK:-tamsk}" "$(basename "$module")" "${controls[@]}" >>build.log 2>&1)
        [ $? -le 1 ] || { echo "tamsk does not build $module at level $level" >&2; return 1; }
    done
}

# The diagnostics of tamsk or fennic in the LOGs, one per line, without their line and the number
# of the triple they name, spaces made underscores. A LOG that is not there (no link after a failed
# compile) is no failure of the pipeline.
diagnostics() {
    { cat "$@" 2>/dev/null || :; } | grep -E '^\*\*\* (ERROR|FATAL)|CANNOT OPTIMIZE' |
        sed -E -e 's/^\*\*\* //' -e 's/ IN LINE [0-9]+ OF prog.c//' -e 's/TRIPLE=[0-9A-F]+\[/TRIPLE=[/' -e 's/ /_/g'
}

# Builds prog.c with tamsk at LEVEL and runs it; prints the outcome and its detail.
tamsk_road() {
    local level=$1 t="$dir/tamsk-$1" status controls=("$MODEL" "INCDIR($support;$prog_support)")
    local link_controls=("RAMSIZE(256)")
    local objects="prog.OBJ,$support_objects/$level/CSMITH_CRC.OBJ,$support_objects/$level/PROGIO.OBJ"
    [ "$level" = default ] || controls+=("OPTIMIZE($level)")
    [ "$model" = compact ] && link_controls+=("PDATA(0)" "XDATA(100H)")
    mkdir -p "$t" && cp "$dir/prog.c" "$t/"
    # A crash is reported by the shell that waited for it: into the log too.
    (cd "$t" && TMP="$t" timeout "$COMPILE_TIMEOUT" "${TAMSK:-tamsk}" prog.c "${controls[@]}" >compile.log 2>&1) 2>>"$t/compile.log"
    status=$?
    if [ $status -ge 124 ]; then
        echo "crash status=$status"
        return
    fi
    if [ $status -gt 1 ]; then
        local first
        first=$(diagnostics "$t/compile.log" | head -1)
        case "$first" in
        *C210* | *C241* | *C249*) echo "limit $first" ;;
        *"INTERNAL_ERROR"* | *"CANNOT_OPTIMIZE"* | *FATAL*) echo "internal $first" ;;
        *) echo "refused $first" ;;
        esac
        return
    fi
    (cd "$t" && timeout "$COMPILE_TIMEOUT" "${FENNIC:-fennic}" "$objects" TO prog NOAMAKE "${link_controls[@]}" >link.log 2>&1)
    status=$?
    # L18: the PDATA page does not hold the program's PDATA segments (the link writes no program):
    # a limit.
    if grep -q '^\*\*\* WARNING L18:' "$t/link.log"; then
        echo "limit $(grep -m1 '^\*\*\* WARNING L18:' "$t/link.log" | sed -e 's/^\*\*\* //' -e 's/ /_/g')"
        return
    fi
    if [ $status -gt 1 ]; then
        local first
        first=$(diagnostics "$t/link.log" | head -1)
        case "$first" in
        *"SPACE_OVERFLOW"* | *"DOES_NOT_FIT"*) echo "limit $first" ;;
        *) echo "refused $first" ;;
        esac
        return
    fi
    "${SREC_CAT:-srec_cat}" "$t/prog" -aomf -o "$t/prog.hex" -intel >/dev/null 2>&1 || { echo "refused srec_cat"; return; }
    if ! run_s51 "$t/prog.hex" "$t/prog.out"; then
        echo "ranaway"
        return
    fi
    if cmp -s "$t/prog.out" "$dir/reference.out"; then
        echo ok
    elif [ "$(checksum_of "$t/prog.out")" = "$(checksum_of "$dir/reference.out")" ]; then
        echo "output $(checksum_of "$t/prog.out")"
    else
        echo "wrong $(checksum_of "$t/prog.out")"
    fi
}

# The fault --known names for SEED at LEVEL with RESULT ("OUTCOME DETAIL"), if any: an entry's
# outcome is a kind (wrong, output, ranaway, crash), or a kind with its diagnostic
# (internal:ERROR_C253:...), which must then be the one tamsk gave.
known_fault() {
    [ -n "$known" ] || return 0
    awk -v s="$1" -v m="$model" -v l="$2" -v r="$3" '
        BEGIN { kind = r; sub(/ .*/, "", kind); full = r; sub(/ /, ":", full) }
        /^#/ || NF == 0 { next }
        $1 == s && ($2 == m || $2 == "*") && ($3 == l || $3 == "*") && ($4 == kind || $4 == full) {
            print $5; exit
        }' "$known"
}

# Whether --known lists SEED at LEVEL at all (with any outcome).
listed() {
    [ -n "$known" ] || return 1
    awk -v s="$1" -v m="$model" -v l="$2" '
        /^#/ || NF == 0 { next }
        $1 == s && ($2 == m || $2 == "*") && ($3 == l || $3 == "*") { found = 1 }
        END { exit !found }' "$known"
}

# Picks the reference output into reference.out: avr-gcc's, or the host's where avr-gcc's build did
# not run; prints "CHECKSUM(roads that agree[;host=CHECKSUM])" or "none".
choose_reference() {
    local host avr
    host=$(checksum_of "$dir/host.out")
    avr=$(checksum_of "$dir/avr.out")
    if [ "$avr" = none ]; then
        [ "$host" != none ] || { echo none; return; }
        cp "$dir/host.out" "$dir/reference.out"
        echo "$host(host)"
    elif [ "$host" = "$avr" ]; then
        cp "$dir/avr.out" "$dir/reference.out"
        echo "$avr(host,avr)"
    else
        cp "$dir/avr.out" "$dir/reference.out"
        echo "$avr(avr;host=$host)"
    fi
}

# One seed: prints its line. --sweep checks it in the model and at the level of its pair (its line
# names the pair: "MODEL.LEVEL=OUTCOME", and "noref MODEL.LEVEL").
check_seed() {
    local seed=$1 reference line level result outcome fault failed=0 second_opinion=0
    local model MODEL sdcc_model support_objects seed_levels=$levels cell=
    if [ -n "$sweep" ]; then
        local pair=($(sweep_cell "$seed"))
        set_model "${pair[0]}"
        seed_levels=${pair[1]} cell="$model."
    else
        set_model "$models"
    fi
    dir="$work/$seed"
    mkdir -p "$dir"
    if ! generate "$seed"; then
        echo "$seed noref ${cell:+$cell$seed_levels }(csmith or prepare.py failed)"
        return
    fi
    if ! host_road; then
        echo "$seed noref ${cell:+$cell$seed_levels }(does not end on the host)"
        return
    fi
    avr_road
    if [ -f "$dir/avr.slow" ]; then
        echo "$seed noref ${cell:+$cell$seed_levels }(does not end in simavr in $RUN_TIMEOUT s)"
        return
    fi
    reference=$(choose_reference)
    if [ "$reference" = none ]; then
        echo "$seed noref ${cell:+$cell$seed_levels}"
        return
    fi
    line="$seed ref=$reference"
    [ -z "$vary" ] || line="$line csmith=$(vary_options "$seed" | tr ' ' ,)"
    for level in $seed_levels; do
        result=$(tamsk_road "$level")
        outcome=${result%% *}
        fault=$(known_fault "$seed" "$level" "$result")
        result=${result/ /:}
        if [ -n "$fault" ]; then
            result="$result/known:$fault"
        elif [ "$outcome" = ok ] && listed "$seed" "$level"; then
            result="ok/FIXED:remove-from-known"
        fi
        case "$outcome" in ok | limit) ;; *) failed=1 ;; esac
        case "$outcome" in wrong | ranaway) second_opinion=1 ;; esac
        line="$line $cell$level=$result"
    done
    # SDCC takes most of a minute for a generated program: it gives its opinion only on a result.
    if [ $second_opinion = 1 ] && [ ! -f "$dir/sdcc.out" ]; then
        sdcc_road
        line="$line sdcc=$(checksum_of "$dir/sdcc.out")"
    fi
    echo "$line"
    if [ $failed = 1 ] && [ -n "$keep" ]; then
        cp "$dir/prog.c" "$keep/csmith-$seed-$model.c"
    fi
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$dir"
}

# creduce's test of interest: the program in the current folder still fails at LEVEL as WANT
# (the outcome and, for build failures, the diagnostic), and it is still a program whose behaviour
# C defines: gcc accepts it without the warnings that mark undefined behaviour, and its host build
# runs clean under the sanitizers; a wrong output must be wrong by avr-gcc's build too. The cheap
# steps come first, as most of creduce's attempts fail one of them.
interesting() {
    local level=$1 want=$2 result
    dir=$(pwd)
    local -a strict=(-std=gnu99 -O1 -fwrapv -Wall $STRICT_WARNINGS)
    local -a host_build=(-DCSMITH_HOST -I"$support" -I"$prog_support" host.c "$support/csmith_crc.c"
        "$support/hostio.c")
    # The original program ends in s51 in a second or two; a reduced one that runs longer ran away.
    RUN_TIMEOUT=$REDUCE_RUN_TIMEOUT
    sed -E -f "$host_types" prog.c >host.c
    case "$want" in
    wrong* | output* | ranaway*)
        # The program's frame stays: without platform_main_begin the serial port is never set up,
        # and a program that waits for it runs away.
        grep -q 'platform_main_begin();' prog.c && grep -q 'platform_main_end(' prog.c || return 1
        "${CC:-cc}" -std=gnu99 -O0 -fwrapv -w -o host "${host_build[@]}" >/dev/null 2>&1 || return 1
        timeout "$HOST_TIMEOUT" ./host >host.out 2>/dev/null || return 1
        cp host.out reference.out ;;
    esac
    result=$(tamsk_road "$level")
    case "$want" in
    wrong* | output*) [ "${result%% *}" = "${want%% *}" ] || return 1 ;;
    internal* | refused* | limit*)
        # The diagnostic anywhere: deleting an earlier failing statement must not lose the program.
        # (grep reads all the lines: with -q it would stop at the first match, and the pipeline
        # would fail by the writer's broken pipe.)
        [ "${result%% *}" = "${want%% *}" ] &&
            diagnostics "tamsk-$level/compile.log" "tamsk-$level/link.log" | grep -xF "${want#* }" >/dev/null ||
            return 1 ;;
    *) [ "$result" = "$want" ] || return 1 ;;
    esac
    "${CC:-cc}" "${strict[@]}" -fsanitize=address,undefined -fno-sanitize-recover=all -o host.strict \
        "${host_build[@]}" >/dev/null 2>&1 || return 1
    timeout "$HOST_TIMEOUT" ./host.strict >host.strict.out 2>/dev/null || return 1
    case "$want" in
    wrong* | output* | ranaway*)
        cmp -s host.strict.out host.out || return 1
        avr_road
        cmp -s avr.out host.out ;;
    esac
}

# --reduce: the seed's failure at the first level given, reduced by creduce.
reduce_seed() {
    local seed=$1 level=${levels%% *} want test out
    dir="$work/$seed"
    mkdir -p "$dir"
    generate "$seed" || { echo "csmith or prepare.py failed" >&2; return 2; }
    build_reference_support || return 2
    host_road
    avr_road
    [ "$(choose_reference)" != none ] || { echo "no reference for seed $seed" >&2; return 2; }
    build_support "$level" || return 2
    want=$(tamsk_road "$level")
    case "${want%% *}" in
    ok | limit) echo "seed $seed at level $level: $want, nothing to reduce" >&2; return 1 ;;
    esac
    echo "reducing seed $seed ($model, level $level): $want" >&2
    local warning warnings=
    for warning in $STRICT_WARNINGS; do
        "${CC:-cc}" -std=gnu99 -O1 -fwrapv -c -o /dev/null "$warning" -DCSMITH_HOST -I"$support" \
            -I"$prog_support" "$dir/host.c" >/dev/null 2>&1 && warnings="$warnings $warning"
    done
    test="$dir/interesting.sh"
    {
        echo '#!/usr/bin/env bash'
        printf 'export STRICT_WARNINGS=%q\n' "$warnings"
        printf 'exec %q --worker %q --model %q --levels %q -- %q\n' "$0" "interesting:$want" "$model" "$level" \
            "$support_objects"
    } >"$test"
    chmod +x "$test"
    mkdir -p "$dir/reduce" && cp "$dir/prog.c" "$dir/reduce/prog.c"
    (cd "$dir/reduce" && "${CREDUCE:-creduce}" --n "$jobs" --timeout 300 "$test" prog.c >creduce.log 2>&1) ||
        { echo "creduce failed ($dir/reduce/creduce.log)" >&2; return 2; }
    out="${keep:-$(pwd)}/csmith-$seed-$model-o$level.c"
    cp "$dir/reduce/prog.c" "$out"
    echo "$out"
}

# The test of interest as creduce runs it: --worker interesting:OUTCOME with the support objects'
# folder after --.
if [ -n "$worker" ]; then
    support_root=$(dirname "$1")
    set_model "$models"
    interesting "$levels" "${worker#interesting:}"
    exit
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/csmith-check-XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
support_root="$work/support"

if [ -n "$reduce_seed" ]; then
    [ $# -eq 0 ] && [ -z "$sweep" ] || usage
    set_model "$models"
    trap - EXIT
    reduce_seed "$reduce_seed"
    status=$?
    [ $status -ne 0 ] || rm -rf "$work"
    exit $status
fi

if [ -n "$seeds" ]; then
    [ $# -eq 0 ] || usage
    seeds_text="csmith seeds $seeds"
else
    [ $# -eq 2 ] || usage
    seeds=$(seq "$1" $(($1 + $2 - 1)))
    seeds_text="csmith $1..$(($1 + $2 - 1))"
fi
# The support modules of the pairs of model and level that the seeds meet.
if [ -n "$sweep" ]; then
    pairs=$(for seed in $seeds; do sweep_cell "$seed"; done | sort -u)
else
    pairs=$(for level in $levels; do echo "$models $level"; done)
fi
build_reference_support || exit 2
while read -r model level; do
    set_model "$model"
    build_support "$level" || exit 2
done <<<"$pairs"
export -f check_seed generate checksum_of host_cc avr_cc host_road avr_road sdcc_road run_s51 diagnostics tamsk_road known_fault \
    listed choose_reference set_model sweep_cell vary_options
export here support prog_support host_types models levels vary sweep keep known work support_root \
    COMPILE_TIMEOUT RUN_TIMEOUT HOST_TIMEOUT REDUCE_RUN_TIMEOUT AVR_MCU AVR_CLOCK
export CSMITH_OPTIONS SIZE_OPTIONS SIZE_BOUNDS_LARGE SIZE_BOUNDS_COMPACT SIZE_BOUNDS_SMALL

printf '%s\n' $seeds | xargs -P "$jobs" -I{} bash -c 'check_seed {}' | tee "$work/lines"
# The counts per outcome; a known failure counts as "known", a fixed one as "fixed". A sweep counts
# each model's runs and seeds without a reference on a line of their own first.
awk -v seeds="$seeds_text" -v models="$models" -v levels="$levels" '
    function count(key, o) {
        if (key ~ /\./) { sub(/\..*/, "", key); n[key, o]++; per_model = 1 }
        n["", o]++
    }
    function counts(m,    text, k) {
        text = ""
        for (k = 1; k in order; ++k) text = text sprintf(", %d %s", n[m, order[k]], order[k])
        return sprintf("%d runs%s", n[m, "runs"], text)
    }
    $2 ~ /^noref/ { count($3, "noref"); next }
    {
        for (i = 3; i <= NF; ++i) {
            if ($i ~ /^(ref|sdcc|csmith)=/) continue
            key = o = $i
            sub(/=.*/, "", key)
            sub(/^[^=]*=/, "", o)
            if (o ~ /\/known:/) o = "known"
            else if (o ~ /\/FIXED:/) o = "fixed"
            else sub(/:.*/, "", o)
            count(key, o); count(key, "runs")
        }
    }
    END {
        split("ok limit known crash internal refused wrong output ranaway fixed noref", order, " ")
        split(models, model_list, " ")
        for (k = 1; per_model && k in model_list; ++k)
            printf "%s %s: %s\n", seeds, model_list[k], counts(model_list[k])
        printf "%s %s at %s: %s\n", seeds, models, levels, counts("")
        bad = n["", "crash"] + n["", "internal"] + n["", "refused"] + n["", "wrong"] + n["", "output"] + \
            n["", "ranaway"] + n["", "fixed"]
        exit bad > 0
    }' "$work/lines"
