#!/bin/bash
# RQ36Dll.so needs no Qt library (the dialogs live in RQ36Ui.so, loaded on the first dialog); the
# same look at RQ36Ui.so must find Qt, so that the check cannot pass by reading nothing.
# Usage: no_qt_in_driver.sh RQ36DLL RQ36UI
set -u
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }
fail=0
qt=$(needed "$1" | grep -i '^libQt')
[ -z "$qt" ] || { echo "$1 needs Qt: $qt"; fail=1; }
needed "$2" | grep -q '^libQt6Widgets' || { echo "$2: no libQt6Widgets among its needed libraries"; fail=1; }
exit $fail
