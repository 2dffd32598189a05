#!/usr/bin/env bash
# The lookback of a game that ships no arrow pictures, in the real window:
# the viewer draws arrows of its own in the lookback colour, and the mouse
# pages back through every stored page on them and forward again; the
# wheel and the Page keys page the same pages, and paging forward past the
# newest closes the viewer.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"
mkdir "$work/game"
# Three stored pages, the fourth on the screen; speed 0 draws each at once.
iconv -f UTF-8 -t CP932 > "$work/game/0.txt" << 'EOF'
*define
caption "回想"
rlookback
lookbackcolor #ffff00
game
*start
setwindow 24,330,23,5,26,26,0,2,0,1,1,#6060a0,12,322,627,474
一ページ目のことば\
二ページ目のことば\
三ページ目のことば\
四ページ目@
end
EOF
launch_game "$work/game"
xdotool windowfocus --sync "$wid"

# The text window is 12,322 to 627,474: the arrows (24 x 24) sit in its
# right corners, the up one at 603,322 and the down one at 603,450. The
# viewer shows the text at 24,330.
up_arrow() { colour_pixels "$1" "$2" 603 322 24 24; }
down_arrow() { colour_pixels "$1" "$2" 603 450 24 24; }
# The stored page's text only, as a picture of its own.
text_of() { convert "$1" -crop "560x140+$((px + 20))+$((py + 326))" +repage "$2"; }
same_text() { [ "$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1)" -lt 50 ]; }
# shot NAME: the screen in $work/NAME.png, its text in $work/NAME_text.png.
shot() {
  screenshot "$work/$1.png"
  text_of "$work/$1.png" "$work/$1_text.png"
}

# --- the mouse: the right click opens it at the newest stored page ---------------
# Three clicks store the first three pages; the fourth waits at its @.
sleep 1.5
for _ in 1 2 3; do
  xdotool mousemove $((px + 300)) $((py + 200)) click 1
  sleep 0.8
done
xdotool click 3
sleep 0.8
shot newest
[ "$(colour_pixels "$work/newest.png" ffff00 24 330 300 30)" -gt 50 ] || fail "no text in the lookback colour"
[ "$(up_arrow "$work/newest.png" 999900)" -gt 50 ] || fail "no up arrow (unlit) on the newest page"
[ "$(down_arrow "$work/newest.png" 999900)" = 0 ] || fail "a down arrow on the newest page"
# On the up arrow it lights; each click pages back.
xdotool mousemove $((px + 614)) $((py + 334))
shot newest_lit
[ "$(up_arrow "$work/newest_lit.png" ffff00)" -gt 50 ] || fail "the up arrow does not light under the pointer"
xdotool click 1
shot middle
same_text "$work/newest_text.png" "$work/middle_text.png" && fail "the first click on the up arrow did not page back"
[ "$(down_arrow "$work/middle.png" 999900)" -gt 50 ] || fail "no down arrow on a middle page"
xdotool click 1
shot oldest
same_text "$work/middle_text.png" "$work/oldest_text.png" && fail "the second click did not page back"
[ "$(up_arrow "$work/oldest.png" 999900)" = 0 ] && [ "$(up_arrow "$work/oldest.png" ffff00)" = 0 ] ||
  fail "an up arrow on the oldest page"
xdotool click 1
shot oldest_again
same_text "$work/oldest_text.png" "$work/oldest_again_text.png" || fail "a click above the oldest page moved"
# The down arrow pages forward, to the newest and no further.
xdotool mousemove $((px + 614)) $((py + 462)) click 1
shot middle_again
same_text "$work/middle_text.png" "$work/middle_again_text.png" || fail "the down arrow did not page forward"
xdotool click 1
shot newest_again
same_text "$work/newest_text.png" "$work/newest_again_text.png" || fail "the down arrow did not reach the newest page"
# The right click closes it; the click wait goes on.
xdotool click 3
shot closed
[ "$(colour_pixels "$work/closed.png" ffff00 24 330 300 30)" = 0 ] || fail "the right click left the lookback open"

# --- the wheel: up opens it and pages back, down pages forward and closes it ------
xdotool mousemove $((px + 300)) $((py + 200))
xdotool click 4
shot wheel_open
same_text "$work/newest_text.png" "$work/wheel_open_text.png" || fail "wheel up did not open the newest page"
xdotool click 4 click 4
shot wheel_oldest
same_text "$work/oldest_text.png" "$work/wheel_oldest_text.png" || fail "wheel up did not page back to the oldest"
xdotool click 5
shot wheel_middle
same_text "$work/middle_text.png" "$work/wheel_middle_text.png" || fail "wheel down did not page forward"
xdotool click 5 click 5
shot wheel_closed
[ "$(colour_pixels "$work/wheel_closed.png" ffff00 24 330 300 30)" = 0 ] || fail "wheel down past the newest did not close it"

# --- the keys: the same with Page Up and Page Down ----------------------------------
xdotool key Prior Prior
shot key_middle
same_text "$work/middle_text.png" "$work/key_middle_text.png" || fail "Page Up did not open and page back"
xdotool key Prior
shot key_oldest
same_text "$work/oldest_text.png" "$work/key_oldest_text.png" || fail "Page Up did not reach the oldest page"
xdotool key Next Next Next
shot key_closed
[ "$(colour_pixels "$work/key_closed.png" ffff00 24 330 300 30)" = 0 ] || fail "Page Down past the newest did not close it"

# The page on the screen is still waiting for its click, and the game ends.
xdotool mousemove $((px + 300)) $((py + 200)) click 1
wait_for_exit
echo "lookback window: all checks passed"
