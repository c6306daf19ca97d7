#!/bin/bash
# RQ36Dll.so exports exactly the functions its version script names: the C names and the three
# C++ signatures, nothing else (no template instance, no unique object of an inline function).
# Usage: exports.sh RQ36DLL MAPFILE
set -u
expected=$( (sed -n '/global:/,/extern/p' "$2" | grep -v 'global:\|extern' | tr ';' '\n' | tr -d ' ' | grep -v '^$'
  sed -n 's/^ *"\(.*\)";$/\1/p' "$2") | sort)
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | c++filt | sort)
if [ "$expected" != "$actual" ]; then
  diff <(echo "$expected") <(echo "$actual")
  exit 1
fi
