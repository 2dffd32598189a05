#!/usr/bin/env bash
# The title-screen game in the real window: the button under the pointer
# lights, the pointer wears the game's animated cursor, the shake button
# shakes the picture, the name entry takes typed Japanese and the game
# shows it, and the end button ends the program with status 0.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"
bin_dir="$(dirname "$velquorin")"
[ -x "$bin_dir/title_game_files" ] || fail "no title_game_files in $bin_dir"
"$bin_dir/title_game_files" "$work/game"

launch_game "$work/game"
sleep 1  # the opening shake

# The first button lights under the pointer; the others stay unlit.
xdotool mousemove $((px + 300)) $((py + 240))
screenshot "$work/lit.png"
expect_pixel "$work/lit.png" $((px + 300)) $((py + 240)) FFD000 "first button lit"
expect_pixel "$work/lit.png" $((px + 300)) $((py + 300)) 606060 "second button unlit"
expect_pixel "$work/lit.png" $((px + 10)) $((py + 10)) 102040 "title picture"

# The pointer wears the game's cursor, hot spot at its tip, and it moves
# through its frames (a fifth of a second each).
cursor_colour() { "$closer" --cursor "$1" > "$1.size" && pixel "$1" 4 12; }
first=$(cursor_colour "$work/cursor1.png")
[ "$(cat "$work/cursor1.png.size")" = "32x32 0,0" ] || fail "cursor $(cat "$work/cursor1.png.size")"
seen="$first"
for i in 2 3 4 5 6; do
  sleep 0.15
  seen="$seen $(cursor_colour "$work/cursor$i.png")"
done
for c in $seen; do
  case $c in FFFFFF|FFFF00|FF8000|FF0000) ;; *) fail "cursor colour $c is none of the game's";; esac
done
[ "$(echo "$seen" | tr ' ' '\n' | sort -u | wc -l)" -ge 2 ] || fail "the cursor does not animate: $seen"

# The second button shakes the picture sideways for about half a second:
# some capture in that time shows a black strip at an edge.
xdotool mousemove $((px + 300)) $((py + 300)) click 1
shaken=no
for i in 1 2 3 4 5 6; do
  import -window root "$work/shake$i.png"
  if [ "$(pixel "$work/shake$i.png" $((px + 1)) $((py + 200)))" = 000000 ] ||
     [ "$(pixel "$work/shake$i.png" $((px + 638)) $((py + 200)))" = 000000 ]; then shaken=yes; break; fi
done
[ "$shaken" = yes ] || fail "no shaken frame seen"
sleep 1
screenshot "$work/after_shake.png"
expect_pixel "$work/after_shake.png" $((px + 1)) $((py + 200)) 102040 "the picture back in place"

# The first button asks for a name; typed Japanese goes into the field.
xdotool mousemove $((px + 300)) $((py + 240)) click 1
dialog=$(dialog_window "文字列入力")
xdotool windowfocus --sync "$dialog" type --delay 30 "花子"
screenshot "$work/name.png"
xdotool key Return
expect_prop "$wid" _NET_WM_NAME '"花子"' "the name did not reach the game"
sleep 1
screenshot "$work/greeting.png"
[ "$(colour_pixels "$work/greeting.png" FFFFFF 0 0 400 60)" -gt 100 ] || fail "no greeting text"

# A click goes back to the title; the third button ends the game.
xdotool mousemove $((px + 600)) $((py + 400)) click 1
sleep 1
xdotool mousemove $((px + 300)) $((py + 350)) click 1
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "exit status $?"
pid=
echo "title window: all checks passed"
