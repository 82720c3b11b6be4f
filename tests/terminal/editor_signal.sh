#!/usr/bin/env bash
# The parameter editor asked to stop with unsaved entries: it closes the way Esc does, keeps
# the entries in a recovery copy beside the file, names it on standard error once the
# terminal is back, and ends by the signal. The file itself is left as it was.
. "$(dirname "$0")/lib.sh"

start --editor
wait_for "対象ドライブパラメータ編集ダイアログ"
before="$(cat "$work/demo/params.ini")"
keys M-a
wait_for "─製品名(P)─"
keys Enter
wait_gone "─製品名(P)─"
kill -s TERM "$(cat "$work/pid")"
finish 143

copy="$(ls "$work/demo"/params.ini.recovered-* 2>/dev/null | head -1)"
[ -n "$copy" ] || fail "no recovery copy beside the file"
grep -qF "[NXB-]" "$copy" || fail "the recovery copy lacks the new entry"
grep -qF "written to $copy" "$work/stderr" || fail "standard error does not name $copy"
[ "$(cat "$work/demo/params.ini")" = "$before" ] || fail "the parameter file was changed"
