#!/usr/bin/env bash
# The menu test game in the real window, with the mouse alone: the
# right-click menu over the tinted picture, a save into slot 1 (whose list
# then shows its date in the normal colour and the empty slots in theirs),
# a load of it, a reset through the menu, and the story read to its end.
# killmenu takes the last entry off the menu bar.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"
stop_game() { [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true; }
mkdir "$work/game" "$work/plain"
{ echo "*define"; echo "killmenu 7"; iconv -f UTF-8 -t CP932 < "$source_dir/tests/games/menus_all/0.txt" | sed 1,3d; } \
  > "$work/game/0.txt"
printf '*define\r\ngame\r\n*start\r\nwait 100000\r\n' > "$work/plain/0.txt"
export VELQ_LOG="$work/err"

# start DIR: runs a game and finds its window; sets pid, px and py (the
# screen position of the picture's top left corner) and bar (the height
# of the menu bar above it).
start() {
  "$velquorin" "$1" 2> "$VELQ_LOG" &
  pid=$!
  wid=$(main_window)
  read -r wx wy ww wh < <(window_geometry "$wid")
  px=$wx
  py=$((wy + wh - 480))
  bar=$((wh - 480))
}
# The rightmost column of the menu bar that holds dark (text) pixels.
bar_text_end() {
  convert "$1" -crop "640x${bar}+${px}+$((py - bar))" -threshold 50% -negate -trim -format '%[fx:page.x+w]' info:
}
at() { xdotool mousemove $((px + $1)) $((py + $2)); }
click() { at "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.8; }
rclick() { at "$1" "$2"; sleep 0.2; xdotool click 3; sleep 0.8; }

start "$work/plain"
sleep 1
screenshot "$work/plain.png"
full_bar=$(bar_text_end "$work/plain.png")
stop_game
wait "$pid" 2>/dev/null || true

start "$work/game"
sleep 1.5
screenshot "$work/bar.png"
[ "$(bar_text_end "$work/bar.png")" -lt "$full_bar" ] || fail "killmenu left the last menu-bar entry"

click 10 10  # page 1 read
# The menu: six items from y 156, 28 apart, over the tinted picture.
rclick 300 300
at 300 170
screenshot "$work/menu.png"
expect_pixel "$work/menu.png" $((px + 600)) $((py + 400)) 26394C "the picture under the menu is not tinted"
[ "$(colour_pixels "$work/menu.png" ffffff 268 156 104 28)" -gt 20 ] || fail "セーブ is not highlighted"
[ "$(colour_pixels "$work/menu.png" aaaaaa 268 184 104 28)" -gt 20 ] || fail "ロード is not in the normal colour"
click 300 170   # セーブ
screenshot "$work/save_list.png"
[ "$(colour_pixels "$work/save_list.png" 555599 99 156 442 26)" -gt 20 ] || fail "slot 1 is not shown empty"
click 300 160   # slot 1
screenshot "$work/confirm.png"
click 230 275   # はい
[ -f "$work/game/save1.dat" ] || fail "no save1.dat after the save"
click 10 10     # on to the third page
click 10 10
rclick 300 300
click 300 195   # ロード
at 300 300
screenshot "$work/load_list.png"
[ "$(colour_pixels "$work/load_list.png" aaaaaa 99 156 442 26)" -gt 20 ] || fail "slot 1 is not shown kept"
[ "$(colour_pixels "$work/load_list.png" 555599 99 184 442 26)" -gt 20 ] || fail "slot 2 is not shown empty"
click 300 160
click 230 275   # はい: the page of the save, from its start
screenshot "$work/loaded.png"
[ "$(colour_pixels "$work/loaded.png" ffffff 8 16 300 26)" -gt 20 ] || fail "no text after the load"
rclick 300 300
click 300 310   # リセット
screenshot "$work/reset.png"
click 230 275   # はい
for _ in 1 2 3 4; do click 10 10; done
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the game did not reach its end"
wait "$pid" || fail "exit status $?"
pid=
echo "menus window: all checks passed"
