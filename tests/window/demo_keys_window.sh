#!/usr/bin/env bash
# The demo game played from its start to its end in the real window with
# the keyboard alone: Enter, Escape and the arrows (see demo_play.bash).
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
source "$(dirname "$0")/demo_play.bash"
start_window_test 800x600 "$@"
command -v compare > /dev/null || fail "ImageMagick's compare is missing"

act() {
  case $1 in
    confirm) xdotool key Return ;;
    cancel) xdotool key Escape ;;
    up | down | left | right) xdotool key "${1^}" ;;
  esac
}

demo_references
launch_game "$work/game"
play_demo
echo "demo by keyboard: played to its end"
