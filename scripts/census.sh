#!/usr/bin/env bash
# The whole census of C forms (tests/census): every function compiled in SMALL, COMPACT and LARGE
# at OPTIMIZE(0), (3), (4), the default level, (9,SIZE) and (11), then built, run in s51 and
# compared with its build for the host at OPTIMIZE(0), (3), the default level and (11). Failures
# listed in tests/census/known-faults.txt are reported as known. The tools come from TAMSK,
# FENNIC, JVHEXO and S51, else from this checkout's build (build/release, then build/test).
#
#   scripts/census.sh [-j JOBS] [census.py options...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=(-j 3)
if [ "${1-}" = -j ]; then
    jobs=(-j "$2")
    shift 2
fi
status=0
python3 tests/census/census.py --compile-only "${jobs[@]}" "$@" || status=1
python3 tests/census/census.py "${jobs[@]}" "$@" || status=1
exit $status
