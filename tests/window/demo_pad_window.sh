#!/usr/bin/env bash
# The demo game played from its start to its end in the real window with
# a gamepad alone: a virtual controller (VELQ_TEST_PAD) whose A, B and
# D-pad do what Enter, Escape and the arrows do (see demo_play.bash).
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
source "$(dirname "$0")/demo_play.bash"
start_window_test 800x600 "$@"
command -v compare > /dev/null || fail "ImageMagick's compare is missing"

mkfifo "$work/pad"
tap() { printf 'press %s\nrelease %s\n' "$1" "$1" > "$work/pad"; }
act() {
  case $1 in
    confirm) tap a ;;
    cancel) tap b ;;
    up | down | left | right) tap "$1" ;;
  esac
}

demo_references
export VELQ_TEST_PAD="$work/pad"
launch_game "$work/game"
play_demo
echo "demo by gamepad: played to its end"
