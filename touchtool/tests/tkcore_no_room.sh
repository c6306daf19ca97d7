#!/usr/bin/env bash
# Writes that find no room: the file-size limit (ulimit -f 0, which needs no privileges) stands in
# for a full disk. `tkcore project` into the user's existing project folder, `tkcore headers` into
# the user's header folder and `tkcore new` and `edit` saving the user's solution fail, say the
# system's reason ("File too large"), and leave every old file whole: no file half written, no
# temporary file left beside it. tkcore ignores SIGXFSZ itself: the limit never ends it.
set -euo pipefail
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PALMORA_HOME="$program" TMPDIR="$work"
tk="$program/tkcore"
cd "$work"
fail() { echo "tkcore_no_room: $*"; exit 1; }

# Runs a command with no room to write (SIGXFSZ left as it ends a program: tkcore ignores it, so
# the write fails with EFBIG); its exit status in `status`, its output (through a pipe, which the
# limit does not cover) in err.txt. The limit is `limit` blocks of 1 KB (0 when unset).
no_room() {
  set +e
  (trap - XFSZ; ulimit -f "${limit:-0}"; "$@" 2>&1) | cat > err.txt
  status=${PIPESTATUS[0]}
  set -e
}

"$tk" new "RQ36KA1100 28-SOP FTK" my.jvtkpro
"$tk" edit my.jvtkpro --assign P0.0=TK --assign P0.1=TK
cp my.jvtkpro before.jvtkpro

# The user's project folder holds an old version of every file of the type's source archive.
archive="$program/RQ36KA1100.zip"
mapfile -t names < <(unzip -Z1 "$archive" | tr '\\' '/' | grep -v '/$')
[ "${#names[@]}" -gt 0 ] || fail "no files in $archive"
for name in "${names[@]}"; do
  mkdir -p "project/$(dirname "$name")"
  echo "old $name" > "project/$name"
done
cp -r project project-before

no_room "$tk" project my.jvtkpro project
[ "$status" -eq 1 ] || { cat err.txt; fail "project ended with $status, not 1"; }
grep -q "notice T_DISK_FULL: There is no room left" err.txt || { cat err.txt; fail "no T_DISK_FULL notice"; }
grep -q ": File too large" err.txt || { cat err.txt; fail "the system's reason is not shown"; }
diff -r project-before project || fail "the project folder changed"

no_room "$tk" edit my.jvtkpro --assign P0.2=TK
[ "$status" -eq 1 ] || { cat err.txt; fail "edit ended with $status, not 1"; }
grep -q "my.jvtkpro: cannot be written: File too large" err.txt || { cat err.txt; fail "the save's reason is not shown"; }
cmp my.jvtkpro before.jvtkpro || fail "the solution file changed"

no_room "$tk" new "RQ36KA1100 28-SOP FTK" my.jvtkpro --force
[ "$status" -eq 1 ] || { cat err.txt; fail "new --force ended with $status, not 1"; }
grep -q "my.jvtkpro: cannot be written: File too large" err.txt || { cat err.txt; fail "new's reason is not shown"; }
cmp my.jvtkpro before.jvtkpro || fail "new --force changed the solution file"

mkdir headers
echo "old header" > headers/setting.h
no_room "$tk" headers my.jvtkpro headers
[ "$status" -eq 1 ] || { cat err.txt; fail "headers ended with $status, not 1"; }
grep -q "Failed to create .h file. headers/setting.h: File too large" err.txt ||
  { cat err.txt; fail "the header's name and reason are not shown"; }
[ "$(cat headers/setting.h)" = "old header" ] || fail "the old header changed"
[ "$(ls -A headers)" = "setting.h" ] || fail "headers left files: $(ls -A headers)"
[ -z "$(find . -name '.*.*' -newer before.jvtkpro)" ] || fail "temporary files stayed: $(find . -name '.*.*')"

# A limit that a write reaches part-way (1 KB: the write takes what fits, and only the next one
# fails) is no room as well, with the system's reason: a short write was taken for a failure
# whose errno was left over from an earlier call ("in use", "No such file or directory").
limit=1 no_room "$tk" project my.jvtkpro project
[ "$status" -eq 1 ] || { cat err.txt; fail "project under 1 KB ended with $status, not 1"; }
grep -q "notice T_DISK_FULL: There is no room left" err.txt || { cat err.txt; fail "no T_DISK_FULL under 1 KB"; }
grep -q ": the entry cannot be unpacked: File too large" err.txt ||
  { cat err.txt; fail "the entry and the system's reason are not shown under 1 KB"; }
[ -z "$(find project -name '.*.*')" ] || fail "temporary files stayed under 1 KB: $(find project -name '.*.*')"
for command in "build my.jvtkpro --out built" "download my.jvtkpro --sim"; do
  # shellcheck disable=SC2086 # the words of the command
  limit=1 no_room "$tk" $command
  [ "$status" -eq 1 ] || { cat err.txt; fail "$command under 1 KB ended with $status, not 1"; }
  grep -q "File too large" err.txt || { cat err.txt; fail "$command under 1 KB does not say File too large"; }
  if grep -e T_INUSE_ERROR -e "No such file" -e "unpacked\$" err.txt; then fail "$command under 1 KB names a wrong cause"; fi
done
echo "tkcore_no_room: no room to write keeps the old files and says why"
