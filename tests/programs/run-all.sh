#!/usr/bin/env bash
# Runs every program of this folder on one road in every model (SMALL, COMPACT, LARGE) and, on the
# tamsk road, at OPTIMIZE(0), OPTIMIZE(3) and the default level; prints one line per run and a
# summary. The tools come from the environment as for run.sh.
#
#   run-all.sh [--road sdcc|tamsk] [PROGRAM.c...]
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
road=sdcc
if [ "${1:-}" = --road ]; then
    road="$2"
    shift 2
fi
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$here"/*.c)
levels=("")
[ "$road" = tamsk ] && levels=(0 3 "")

passed=0
failed=()
for program in "${programs[@]}"; do
    for model in small compact large; do
        for level in "${levels[@]}"; do
            label="$(basename "$program" .c) $model${level:+ OPTIMIZE($level)}"
            if "$here/run.sh" --road "$road" --model "$model" ${level:+--opt "$level"} \
                "$program" >/dev/null 2>&1; then
                passed=$((passed + 1))
                echo "ok    $label"
            else
                failed+=("$label")
                echo "FAIL  $label"
            fi
        done
    done
done
echo "$passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
