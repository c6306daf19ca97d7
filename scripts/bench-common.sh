# Shared by the benchmark scripts: the binary to time, a scratch folder, and best-of-three
# timing. Source it after "set -euo pipefail"; $1 of the script names the binary, by default tamsk
# (a script timing another program sets bench_default to its build path before sourcing).

bench_binary=$(realpath "${1:-${bench_default:-build/release/compiler/tamsk}}")
[ -x "$bench_binary" ] || { echo "no binary at $bench_binary (build it or pass its path)" >&2; exit 1; }
tamsk=$bench_binary

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }

# Runs the command three times and prints the best time in nanoseconds.
best_of() {
    local best=0
    for _ in 1 2 3; do
        local t0 t1
        t0=$(now)
        "$@" > /dev/null 2>&1 || true
        t1=$(now)
        local d=$((t1 - t0))
        if [ "$best" -eq 0 ] || [ "$d" -lt "$best" ]; then best=$d; fi
    done
    echo "$best"
}
