#!/usr/bin/env bash
# Esc while the drive writes its firmware: nothing can stop that, so the window stays and
# says so, shows the result when the drive has finished, and the program then ends.
. "$(dirname "$0")/lib.sh"

start --phase-ms 1500 --block-ms 40
wait_for "開始ボタンをクリックしてください。"
keys BTab Enter
wait_for "ファイルによるアップデートを開始します。"
keys y
wait_for "受信データを確認しています・・・"
keys Escape
wait_for "中止できません。書き込み後に終了します"
expect_screen "CD-R/RWアップデートプログラム"
expect_not_screen "作業を中止して"
wait_for "正常に作業が完了しました。" 30
keys n
finish 0
