# Sourced by the end-to-end scripts that download through the real driver: a private work folder
# (removed at exit) holding a copy of the program folder with the driver's folder put beside the
# program, as a user installs them; PALMORA_HOME names the copy, TMPDIR the work folder, and no
# board is named, so the download starts its simulated board itself.
# Usage: source installed_copy.sh PROGRAM-FOLDER DRIVER-FOLDER; sets `work`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$1" "$work/program"
cp -rn "$2/." "$work/program/"
unset RQ36_BOARD
export PALMORA_HOME="$work/program" TMPDIR="$work"
