#!/usr/bin/env bash
# Prints the code address (hex digits, no prefix) of a source line of a function as fennic's map
# lists it (the LINE# records between the function's PROC and ENDPROC rows; the map needs the
# line records of a DEBUG compilation). Exit 1 when the map has no such line.
# Usage: map-line-address.sh MAP FUNCTION LINE   (FUNCTION as the map names it: MAIN, _TKJUDGE)
set -euo pipefail
map=$1 function=$2 line=$3
address=$(tr -d '\r' < "$map" | awk -v fn="$function" -v line="$line" '
  $2 == "PROC" && $3 == fn { on = 1 }
  on && $2 == "ENDPROC" { exit }
  on && $2 == "LINE#" && $3 == line { sub(/^C:/, "", $1); sub(/H$/, "", $1); print $1; exit }')
[ -n "$address" ] || { echo "map-line-address.sh: no line $line of $function in $map" >&2; exit 1; }
echo "$address"
