#!/usr/bin/env bash
# Two copies of the program on one machine: while the first updates a drive, the second
# finds it held, says that it is busy and sends it nothing; the first finishes unharmed.
. "$(dirname "$0")/lib.sh"

start --phase-ms 3000 --block-ms 40
wait_for "開始ボタンをクリックしてください。"
keys BTab Enter
wait_for "ファイルによるアップデートを開始します。"
keys y
wait_for "受信データを確認しています・・・"

# The second copy, on the same machine description, in a terminal of its own.
second() { tm capture-pane -p -t second; }
# second_shows TEXT WHAT: until the second copy's screen holds TEXT, or fails saying WHAT.
second_shows() {
  local tries=300
  until second | grep -qF -- "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { second; fail "$2"; }
    sleep 0.1
  done
}
tm new-session -d -s second -x 100 -y 30 \
  "cd $(printf '%q' "$work/demo") && CDRWUPDATE_MACHINE=$(printf '%q' "$work/demo/machine.txt") \
   $(printf '%q' "$CDRW_BUILD_DIR/cdrwupdate") 2>$(printf '%q' "$work/stderr.second"); \
   echo EXIT=\$?; exec sleep 100000"
second_shows "ドライブは他のプログラムが使用中です。" "the second copy did not say that the drive is busy"
# Start stays off for the held drive: Enter on it does nothing.
tm send-keys -t second BTab Enter
sleep 1
second | grep -qF "アップデートを開始します。" && fail "the second copy offered to start"
tm send-keys -t second Escape

# The first copy's update ends as usual.
wait_for "正常に作業が完了しました。" 60
keys n
wait_gone "正常に作業が完了しました。"
keys Escape
finish 0
second_shows "EXIT=0" "the second copy did not end"
