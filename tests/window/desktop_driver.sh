#!/usr/bin/env bash
# The desktop backend on a real X server, through the driver program that
# sits beside velquorin: the window's size, class and title, the picture
# on screen, mouse, keys, the menu bar, full screen with its bars and the
# floating menu, and the close box with its confirmation.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
# A wide screen, so full screen shows bars on both sides.
run_in_xvfb 1280x800 "$@"
source_dir=$2
driver="$(dirname "$1")/desktop_driver"
[ -x "$driver" ] || fail "no driver at $driver"
setup_sanitizers "$source_dir"
work=$(mktemp -d)
private_settings
[ -n "${VELQ_KEEP:-}" ] && echo "screenshots in $work"
trap '[ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true; [ -n "${VELQ_KEEP:-}" ] || rm -rf "$work"' EXIT

# The queue, clock and timers, without a window.
"$driver" --selftest > "$work/selftest.out" || { cat "$work/selftest.out"; fail "self test"; }
grep -q '^selftest ok$' "$work/selftest.out" || fail "self test did not finish"

export VELQ_LOG="$work/out"
"$driver" > "$VELQ_LOG" 2> "$work/err" &
pid=$!
wait_for_line "$VELQ_LOG" '^ready$'
wid=$(main_window)

# --- the window: class, title, a 640x480 picture under the menu bar ------------
expect_prop "$wid" WM_CLASS '"Velquorin", "Velquorin"' "window class"
expect_prop "$wid" _NET_WM_NAME '"テスト窓"' "title from Shift-JIS"
expect_prop "$wid" _NET_WM_ICON 'Icon \(128 x 128\)' "window icon"
"$driver" --icon "$work/icon.png" || fail "icon not written"
expect_pixel "$work/icon.png" 64 64 23265E "icon background"
read -r wx wy ww wh < <(window_geometry "$wid")
[ "$ww" = 640 ] || fail "window width $ww"
menu_h=$((wh - 480))
[ "$menu_h" -gt 10 ] && [ "$menu_h" -lt 60 ] || fail "menu bar height $menu_h"
# Picture origin on screen.
px=$wx
py=$((wy + menu_h))
screenshot "$work/window.png"
for corner in "0 0" "639 0" "0 479" "639 479"; do
  read -r cx cy <<< "$corner"
  expect_pixel "$work/window.png" $((px + cx)) $((py + cy)) FF00FF "frame corner $corner"
done
expect_pixel "$work/window.png" $((px + 100)) $((py + 100)) FF0000 "top-left quadrant"
expect_pixel "$work/window.png" $((px + 500)) $((py + 100)) 00FF00 "top-right quadrant"
expect_pixel "$work/window.png" $((px + 100)) $((py + 400)) 0000FF "bottom-left quadrant"
expect_pixel "$work/window.png" $((px + 500)) $((py + 400)) FFFFFF "bottom-right quadrant"
[ "$(pixel "$work/window.png" $((px + 300)) $((py - 1)))" != FF00FF ] || fail "the menu bar row shows picture"

# --- mouse: positions in picture coordinates; a partial Present -------------------
xdotool mousemove $((px + 100)) $((py + 200)) click 1
wait_for_line "$VELQ_LOG" '^lup 100 200 0$'
grep -q '^ldown 100 200 0$' "$VELQ_LOG" || fail "left press"
xdotool mousemove $((px + 400)) $((py + 300)) click 3
wait_for_line "$VELQ_LOG" '^rup 400 300 0$'
grep -q '^rdown 400 300 0$' "$VELQ_LOG" || fail "right press"
grep -q '^move ' "$VELQ_LOG" || fail "no mouse moves"
screenshot "$work/clicked.png"
expect_pixel "$work/clicked.png" $((px + 100)) $((py + 200)) 000000 "square painted at the click"
expect_pixel "$work/clicked.png" $((px + 115)) $((py + 215)) 000000 "square's far corner"
expect_pixel "$work/clicked.png" $((px + 116)) $((py + 216)) FF0000 "picture beside the square"

# --- keys: space and both Enters are 0x20 and 0x0D; other characters their code ------
xdotool windowfocus --sync "$wid"
xdotool key space Return KP_Enter a shift+z F5
wait_for_line "$VELQ_LOG" '^char 0 0 90$'
[ "$(grep '^char ' "$VELQ_LOG" | awk '{print $4}' | tr '\n' ' ')" = "32 13 13 97 90 " ] ||
  fail "characters: $(grep '^char ' "$VELQ_LOG" | tr '\n' ' ')"

# --- the menu bar: a top-level command, then the close confirmation answered No -----
xdotool mousemove $((px + 15)) $((wy + menu_h / 2)) click 1
wait_for_line "$VELQ_LOG" '^command 0 0 40001$'
box=$(dialog_window "終了確認")
screenshot "$work/confirm.png"
xdotool windowfocus --sync "$box" key Escape
wait_for_line "$VELQ_LOG" '^answer no$'
kill -0 "$pid" || fail "the driver ended after No"

# --- a popup item by keyboard: 画面 ▸ フルスクリーン -------------------------------
xdotool windowfocus --sync "$wid" key F10 Right Down Return
wait_for_line "$VELQ_LOG" '^fullscreen on$'
grep -q '^command 0 0 40002$' "$VELQ_LOG" || fail "full-screen command"
wait_for_size "$wid" "1280 800"
# 640x480 scaled by 800/480 is 1066 wide: bars of 106 pixels left and right.
xdotool mousemove 640 600
sleep 0.3
screenshot "$work/full.png"
expect_pixel "$work/full.png" 50 400 000000 "left bar"
expect_pixel "$work/full.png" 1230 400 000000 "right bar"
expect_pixel "$work/full.png" 300 5 FF0000 "picture top with the menu hidden"
expect_pixel "$work/full.png" 1000 700 FFFFFF "scaled bottom-right quadrant"
# Pointer positions map back to picture coordinates.
xdotool mousemove $((106 + 500 * 5 / 3 + 1)) $((100 * 5 / 3 + 1)) click 1
wait_for_line "$VELQ_LOG" '^lup 500 100 0$'
# A click on a bar never reaches the game; the next one on the picture does.
xdotool mousemove 20 400 click 1 mousemove $((106 + 1)) 400 click 1
wait_for_line "$VELQ_LOG" '^lup 0 240 0$'
[ "$(grep -c '^lup ' "$VELQ_LOG")" = 3 ] || fail "a click on a bar reached the game"
# The top rows bring the menu bar over the picture; lower rows hide it.
xdotool mousemove 300 5
sleep 0.3
screenshot "$work/full_menu.png"
[ "$(pixel "$work/full_menu.png" 300 5)" != FF0000 ] || fail "menu bar not shown at the top"
expect_pixel "$work/full_menu.png" 300 100 FF0000 "picture stays in place under the menu"

# --- back to a window through the floating menu ---------------------------------
xdotool key F10 Right Down Down Return
wait_for_line "$VELQ_LOG" '^fullscreen off$'
wait_for_size "$wid" "640 $wh"
screenshot "$work/back.png"
read -r wx wy ww wh2 < <(window_geometry "$wid")
expect_pixel "$work/back.png" $((wx + 0)) $((wy + menu_h)) FF00FF "frame after leaving full screen"
expect_pixel "$work/back.png" $((wx + 639)) $((wy + menu_h + 479)) FF00FF "frame after leaving full screen"

# --- version box (OK), then the close box answered Yes ------------------------------------
xdotool windowfocus --sync "$wid" key F10 Right Right Right Return
wait_for_line "$VELQ_LOG" '^command 0 0 40005$'
box=$(dialog_window "バージョン情報")
screenshot "$work/version.png"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^バージョン情報$' >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name '^バージョン情報$' >/dev/null && fail "the OK box stayed open"
"$driver" --close "$wid"
box=$(dialog_window "終了確認")
xdotool windowfocus --sync "$box" key Return
wait_for_line "$VELQ_LOG" '^exit$'
wait "$pid" || fail "driver exit status $?"
pid=
grep -c '^close 0 0 0$' "$VELQ_LOG" | grep -q '^1$' || fail "close box message"
echo "desktop driver: all checks passed"
