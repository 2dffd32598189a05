#!/usr/bin/env bash
# The input dialog in the real window: it opens with its caption, prompt,
# field and button; Escape and the window manager's close request leave it
# open; a refused entry gets its box and the dialog stays; typing into the
# field and Enter store the entry, which the game shows as its title.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"

game="$work/game"
mkdir "$game"
iconv -f UTF-8 -t CP932 > "$game/0.txt" << 'SCRIPT'
*define
caption "入力の試験"
game
*start
inputstr $0,"名前を入れてください",8,0
caption $0
inputnum %0,"数は？"
add %0,1
mov $1,"数"
if %0 == 42 caption "四十二"
*loop
wait 100000
goto *loop
SCRIPT

launch_game "$game"
dialog=$(dialog_window "文字列入力")
screenshot "$work/dialog.png"
read -r dx dy dw dh < <(window_geometry "$dialog")
[ "$dw" -gt 250 ] && [ "$dw" -lt 600 ] && [ "$dh" -gt 50 ] && [ "$dh" -lt 200 ] || fail "dialog size ${dw}x$dh"

# Neither Escape nor a close request ends it.
xdotool windowfocus --sync "$dialog" key Escape
"$closer" --close "$dialog"
sleep 0.5
xdotool search --onlyvisible --name '^文字列入力$' >/dev/null || fail "the dialog closed without an entry"

# Nine bytes are one too many: the box explains, the dialog stays.
xdotool windowfocus --sync "$dialog" type --delay 20 "abcdefghi"
xdotool key Return
for _ in $(seq 50); do
  [ "$(xdotool search --onlyvisible --name '^文字列入力$' | wc -l)" -ge 2 ] && break
  sleep 0.1
done
[ "$(xdotool search --onlyvisible --name '^文字列入力$' | wc -l)" -ge 2 ] || fail "no box for a too long entry"
screenshot "$work/refused.png"
xdotool key Return
sleep 0.5
[ "$(xdotool search --onlyvisible --name '^文字列入力$' | wc -l)" = 1 ] || fail "the box did not close"

# A good entry, typed into the field: the game reads it back as its title.
xdotool windowfocus --sync "$dialog" key ctrl+a BackSpace
xdotool type --delay 20 "hanako"
xdotool key Return
expect_prop "$wid" _NET_WM_NAME '"hanako"' "the entry did not reach the variable"

# The number dialog: a sign after the first place is refused, then 41.
number=$(dialog_window "数値入力")
xdotool windowfocus --sync "$number" type --delay 20 "4-1"
xdotool key Return
sleep 0.5
xdotool key Return
xdotool windowfocus --sync "$number" key ctrl+a BackSpace
xdotool type --delay 20 "41"
xdotool key Return
expect_prop "$wid" _NET_WM_NAME '"四十二"' "the number did not reach the variable"
echo "input window: all checks passed"
