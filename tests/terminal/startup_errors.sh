#!/usr/bin/env bash
# Start-up errors stay readable: a description that cannot be used ends the program with
# exit status 2 and the line and reason on its error output, which is the terminal itself
# here, and nothing clears it away.
. "$(dirname "$0")/lib.sh"

# run_with DESCRIPTION-FILE: the program in the terminal, its error output not redirected.
run_with() {
  {
    echo "cd $(printf '%q' "$work")"
    echo "CDRWUPDATE_MACHINE=$(printf '%q' "$1") $(printf '%q' "$CDRW_BUILD_DIR/cdrwupdate")"
    echo 'echo "EXIT=$?"'
    echo 'exec sleep 100000'
  } >"$work/run.sh"
  tm new-session -d -s demo -x 160 -y 30 "bash $work/run.sh"
}

expect_error() {
  local description="$1" message="$2"
  run_with "$description"
  wait_for "EXIT=2" 30
  expect_screen "$message"
  cleanup
}

printf '[drive cd]\nmodle = CD-R/RW KP2140A\n' >"$work/typo.machine"
expect_error typo.machine "typo.machine: line 2: unknown key 'modle' in [drive]"

mkdir -p "$work/flash-folder"
printf '[drive cd]\nmodel = CD-R/RW KP2140A\nflash-file = flash-folder\n' >"$work/folder.machine"
expect_error folder.machine "folder.machine: line 3: drive 'cd': flash file ./flash-folder cannot be read"

head -c 100 /dev/zero >"$work/short.flash"
printf '[drive cd]\n\nflash-file = short.flash\n' >"$work/short.machine"
expect_error short.machine "short.machine: line 3: drive 'cd': flash file ./short.flash holds 100 bytes"

printf '[port 0]\nbus-info =\n' >"$work/empty-bus-info.machine"
expect_error empty-bus-info.machine "empty-bus-info.machine: line 2: bus-info: at least 1 byte"

mkdir -p "$work/folder-description"
expect_error folder-description "folder-description: cannot be read"
