#!/usr/bin/env bash
# Runs every program of this folder on one road in every model (SMALL, COMPACT, LARGE) and, on the
# tamsk road, at OPTIMIZE(0), OPTIMIZE(3) and the default level, or at the levels and emphases
# given; prints one line per run (in the order the runs end) and a summary. The tools come from
# the environment as for run.sh.
#
#   run-all.sh [--road sdcc|tamsk] [--models "small compact large"] [--levels "0 3 default"]
#              [--emphasis "size speed"] [-j JOBS] [--log DIR] [PROGRAM.c...]
#
# --levels: OPTIMIZE levels 0 to 11 or "default" (tamsk road). --emphasis: "size", "speed" or
# both, each level run with each (without it, tamsk's default emphasis). -j: runs at a time.
# --log DIR: what run.sh said of each failed run, in DIR/PROGRAM.MODEL-oLEVEL[-EMPHASIS].log.
# The whole matrix: run-all.sh --road tamsk --levels "0 1 2 3 4 5 6 7 8 9 10 11"
#                               --emphasis "size speed" -j 4 --log DIR
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
road=sdcc
models="small compact large"
levels=
emphases=
jobs=1
log_dir=

usage() {
    sed -n '7,8p' "$0" >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
    --road) road="$2"; shift 2 ;;
    --models) models="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --emphasis) emphases="$2"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    --log) log_dir="$2"; shift 2 ;;
    -*) usage ;;
    *) break ;;
    esac
done
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$here"/*.c)
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || usage
if [ "$road" = tamsk ]; then
    [ -n "$levels" ] || levels="0 3 default"
elif [ -n "$levels$emphases" ]; then
    echo "--levels and --emphasis are for the tamsk road" >&2
    exit 2
fi
[ -z "$log_dir" ] || mkdir -p "$log_dir" || exit 2

# One run: its line ("ok" or "FAIL" and the run's label) on standard output.
run_one() {
    local program=$1 model=$2 level=$3 emphasis=$4
    local args=(--road "$road" --model "$model") opt_args=()
    [ "$level" = default ] || [ -z "$level" ] || opt_args+=(--opt "$level")
    [ -z "$emphasis" ] || opt_args+=(--emphasis "$emphasis")
    local name label out status=0
    name="$(basename "$program" .c)"
    label="$name $model${level:+ OPTIMIZE($level)}${emphasis:+ $emphasis}"
    label="${label/OPTIMIZE(default)/default level}"
    out="$("$here/run.sh" "${args[@]}" ${opt_args[@]+"${opt_args[@]}"} "$program" 2>&1)" || status=$?
    if [ $status -eq 0 ]; then
        echo "ok    $label"
        return
    fi
    echo "FAIL  $label"
    if [ -n "$log_dir" ]; then
        printf '%s\n' "$out" >"$log_dir/$name.$model-o${level:-default}${emphasis:+-$emphasis}.log"
    fi
}

# Every run as one line of its four fields (an empty level or emphasis as "-").
list_runs() {
    local program model level emphasis
    for program in "${programs[@]}"; do
        for model in $models; do
            for level in ${levels:--}; do
                for emphasis in ${emphases:--}; do
                    echo "$program $model $level $emphasis"
                done
            done
        done
    done
}

results="$(mktemp "${TMPDIR:-/tmp}/run-all-XXXXXX")"
trap 'rm -f "$results"' EXIT
# Stopped early, the runs still going are stopped too.
trap 'kill $(jobs -p) 2>/dev/null; exit 130' INT TERM
running=0
while read -r program model level emphasis; do
    [ "$level" = - ] && level=
    [ "$emphasis" = - ] && emphasis=
    if [ $running -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_one "$program" "$model" "$level" "$emphasis" | tee -a "$results" &
    running=$((running + 1))
done < <(list_runs)
wait

passed=$(grep -c '^ok ' "$results")
failed=$(grep -c '^FAIL ' "$results")
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
