#!/usr/bin/env bash
# Checks that run.sh reports what goes wrong: a wrong output (exit 1), a program that never stops
# (exit 1 after the timeout), a program that does not build and a wrong emphasis (exit 2). Tools
# as for run.sh.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
failed=0

expect() {
    local want=$1 program=$2
    shift 2
    "$here/run.sh" "$@" "$here/harness/$program.c" >/dev/null 2>&1
    local got=$?
    if [ "$got" -ne "$want" ]; then
        echo "run.sh $* $program.c: exit code $got, expected $want"
        failed=1
    fi
}

expect 1 wrong_count
expect 1 runs_away --timeout 2
expect 2 no_build
# An emphasis is SIZE or SPEED, and only for tamsk's OPTIMIZE control.
expect 2 wrong_count --emphasis fast
expect 2 wrong_count --emphasis size
exit $failed
