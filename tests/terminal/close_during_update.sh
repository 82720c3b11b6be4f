#!/usr/bin/env bash
# Closing the window during an update. While the image is sent, the question is answered
# No and the update goes on. Once the drive writes its firmware, the question says that this
# cannot be stopped; Yes keeps the window until the drive has finished, then it closes.
. "$(dirname "$0")/lib.sh"

start --phase-ms 2500 --block-ms 300
wait_for "開始ボタンをクリックしてください。"

# Shift+Tab from the Close button reaches Start.
keys BTab Enter
wait_for "「KP2140A_120.BIN」ファイルによるアップデートを開始します。"
keys y
wait_for "データを転送しています・・・"

# Alt+F4 asks first.
keys M-F4
wait_for "現在、ファームウェアアップデートの作業中です。"
expect_screen "作業を中止してプログラムを終了しますか？"
expect_screen "(!)"
keys n
wait_gone "作業を中止してプログラムを終了しますか？"

# The drive flashes: the question says so.
wait_for "旧データを消去しています・・・" 20
keys M-F4
wait_for "現在、ドライブがファームウェアを書き込んでいます。"
expect_screen "この作業は中止できません。"
keys y
wait_for "中止できません。書き込み後に終了します"
expect_not_screen "ファームウェアのアップデートは完了していません。"

# The drive has finished: its result, then the window goes.
wait_for "正常に作業が完了しました。" 30
keys n
finish 0
