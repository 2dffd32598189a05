#!/usr/bin/env bash
# A real game in the real window: the title from the script, a 640x480
# picture under the menu bar, text on screen, a click that moves the game
# on, the version box and full screen from the menu, a second copy refused
# while the first runs, and the close box: No keeps playing, Yes ends the
# program in order (its temporary folder removed, exit status 0).
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
run_in_xvfb 1024x768 "$@"
velquorin=$1
source_dir=$2
closer="$(dirname "$velquorin")/desktop_driver"
[ -x "$closer" ] || fail "no driver at $closer"
setup_sanitizers "$source_dir"
work=$(mktemp -d)
[ -n "${VELQ_KEEP:-}" ] && echo "files in $work"
# Only the copies still running are stopped (an empty id would make kill
# signal the whole process group).
stop_copies() {
  local p
  for p in ${pid:-} ${pid2:-}; do kill "$p" 2>/dev/null || true; done
}
trap 'stop_copies; [ -n "${VELQ_KEEP:-}" ] || rm -rf "$work"' EXIT
# A private runtime folder: the single-instance lock lives there.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
private_settings

game="$work/game"
mkdir "$game"
iconv -f UTF-8 -t CP932 > "$game/0.txt" << 'EOF'
*define
caption "窓の試験"
versionstr "試験版","二行目"
game
*start
*loop
一行目の文章です。\
二行目の文章です。\
goto *loop
EOF

export VELQ_LOG="$work/err"
"$velquorin" "$game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
expect_prop "$wid" _NET_WM_NAME '"窓の試験"' "title from caption"
read -r wx wy ww wh < <(window_geometry "$wid")
[ "$ww" = 640 ] || fail "window width $ww"
menu_h=$((wh - 480))
[ "$menu_h" -gt 10 ] && [ "$menu_h" -lt 60 ] || fail "menu bar height $menu_h"
px=$wx
py=$((wy + menu_h))
[ -n "$(find "$XDG_RUNTIME_DIR" -type d -name Velq)" ] || fail "no temporary folder while running"

# The first line is drawn in white on the black picture, below the bar.
text_area="200x50+$px+$py"
white_pixels() { convert "$1" -crop "$text_area" -fill black +opaque white -fill white -opaque white -format '%[fx:int(mean*w*h)]' info:; }
signature() { convert "$1" -crop "$text_area" -format '%#' info:; }
sleep 1.5
screenshot "$work/first.png"
[ "$(white_pixels "$work/first.png")" -gt 100 ] || fail "no text on screen"
expect_pixel "$work/first.png" $((px + 600)) $((py + 400)) 000000 "black picture"
[ "$(pixel "$work/first.png" $((px + 600)) $((py - menu_h / 2)))" != 000000 ] || fail "no menu bar above the picture"

# A click ends the click wait: the page is cleared and the next line shown.
xdotool mousemove $((px + 320)) $((py + 240)) click 1
sleep 1.5
screenshot "$work/second.png"
[ "$(white_pixels "$work/second.png")" -gt 100 ] || fail "no text after the click"
[ "$(signature "$work/first.png")" != "$(signature "$work/second.png")" ] || fail "the click did not move the game on"
# Enter acts as a click too.
xdotool windowfocus --sync "$wid" key Return
sleep 1.5
screenshot "$work/third.png"
[ "$(signature "$work/third.png")" = "$(signature "$work/first.png")" ] || fail "Enter did not move the game on"

# バージョン情報 (the last item on the bar) shows the version text.
xdotool windowfocus --sync "$wid" key F10 Right Right Right Right Right Right Right Return
box=$(dialog_window "バージョン情報")
screenshot "$work/version.png"
# The box is wide enough for its caption in a title bar, not just for its
# two short lines (the bar cut the caption to "バー… 報" at 172 pixels).
box_w=$(xwininfo -id "$box" | awk '/Width:/ {print $2}')
[ "$box_w" -ge 200 ] || fail "the version box is $box_w pixels wide: too narrow for its caption"
xdotool windowfocus --sync "$box" key Return

# 画面 ▸ フルスクリーン, then back through the menu bar at the top.
read -r sw sh < <(xdotool getdisplaygeometry)
xdotool windowfocus --sync "$wid" key F10 Right Down Return
wait_for_size "$wid" "$sw $sh"
xdotool mousemove $((sw / 2)) $((sh * 3 / 4))
screenshot "$work/full.png"
expect_pixel "$work/full.png" $((sw - 24)) $((sh - 68)) 000000 "black picture in full screen"
[ "$(convert "$work/full.png" -crop $((sw / 2))x80+0+0 -fill black +opaque white -fill white -opaque white \
  -format '%[fx:int(mean*w*h)]' info:)" -gt 200 ] || fail "no scaled text in full screen"
xdotool mousemove 300 5
sleep 0.5
xdotool key F10 Right Down Down Return
wait_for_size "$wid" "640 $wh"

# A second copy refuses to start and leaves the first one running.
"$velquorin" "$game" 2> "$work/err2" &
pid2=$!
box=$(dialog_window "起動エラー")
screenshot "$work/second_copy.png"
xdotool windowfocus --sync "$box" key Return
wait "$pid2" || fail "second copy's exit status $?"
pid2=
kill -0 "$pid" || fail "the first copy ended"

# The close box asks; No goes on playing.
"$closer" --close "$wid"
box=$(dialog_window "終了確認")
screenshot "$work/confirm.png"
xdotool windowfocus --sync "$box" key Escape
sleep 0.5
kill -0 "$pid" || fail "No ended the program"
xdotool mousemove $((px + 320)) $((py + 240)) click 1
sleep 1.5
screenshot "$work/after_no.png"
[ "$(signature "$work/after_no.png")" != "$(signature "$work/third.png")" ] || fail "the game stopped after No"

# Yes ends it in order, with exit status 0 and the settings written.
"$closer" --close "$wid"
box=$(dialog_window "終了確認")
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "exit status $?"
pid=
[ -z "$(find "$XDG_RUNTIME_DIR" -type d -name Velq)" ] || fail "the temporary folder was left behind"
echo "game window: all checks passed"
