# Shared by the benchmark scripts: the binary to time, a scratch folder, and best-of-three
# timing. Source it after "set -euo pipefail"; $1 of the script names the binary, by default tamsk
# (a script timing another program sets bench_default to its build path before sourcing).

bench_binary=$(realpath "${1:-${bench_default:-build/release/bin/tamsk}}")
[ -x "$bench_binary" ] || { echo "no binary at $bench_binary (build it or pass its path)" >&2; exit 1; }
tamsk=$bench_binary

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }

# Runs the command three times and prints the best time in nanoseconds. A run that fails (an exit
# status above bench_ok_status, by default 0; 1 where the tool's warnings are expected) ends the
# benchmark: a time of a run that stopped early is no measurement.
best_of() {
    local best=0
    for _ in 1 2 3; do
        local t0 t1 status=0
        t0=$(now)
        "$@" > /dev/null 2>&1 || status=$?
        t1=$(now)
        if [ "$status" -gt "${bench_ok_status:-0}" ]; then
            echo "$(basename "$1") failed (exit status $status): $*" >&2
            exit 1
        fi
        local d=$((t1 - t0))
        if [ "$best" -eq 0 ] || [ "$d" -lt "$best" ]; then best=$d; fi
    done
    echo "$best"
}

# Fails unless tamsk's output (the file) ends in a completion line with no errors: "0 ERROR(S)",
# not merely a count that ends in 0 ("10 ERROR(S)").
require_clean_compile() {
    grep -qE 'COMPLETE\.  [0-9]+ WARNING\(S\),  0 ERROR\(S\)$' "$1" ||
        { echo "tamsk reported errors:" >&2; cat "$1" >&2; exit 1; }
}

# The last line of a benchmark: whether the ratio met its target. Exits non-zero when it did not.
# Usage: check_target WHAT RATIO TARGET
check_target() {
    if awk -v r="$2" -v t="$3" 'BEGIN { exit !(r <= t) }'; then
        echo "$1: target met ($2 <= $3)"
    else
        echo "$1: TARGET MISSED ($2 > $3)"
        exit 1
    fi
}
