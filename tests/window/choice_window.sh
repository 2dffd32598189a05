#!/usr/bin/env bash
# The branching test game in the real window: the choices appear in the
# normal colour, the one under the pointer turns to the highlight colour,
# and clicks choose a path through select and selnum to the game's end.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"
mkdir "$work/game"
iconv -f UTF-8 -t CP932 < "$source_dir/tests/games/choices_all/0.txt" > "$work/game/0.txt"

export VELQ_LOG="$work/err"
"$velquorin" "$work/game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
read -r wx wy ww wh < <(window_geometry "$wid")
px=$wx
py=$((wy + wh - 480))

# Item i of a list at the page start: rows 16 + 28 i to 44 + 28 i, x 8 to 112.
item_pixels() { colour_pixels "$1" "$2" 8 $((16 + 28 * $3)) 104 26; }

sleep 1.5
xdotool mousemove $((px + 40)) $((py + 58))
screenshot "$work/hover.png"
[ "$(item_pixels "$work/hover.png" ffff00 1)" -gt 20 ] || fail "the item under the pointer is not highlighted"
[ "$(item_pixels "$work/hover.png" 808080 0)" -gt 20 ] || fail "the other item is not in the normal colour"
[ "$(item_pixels "$work/hover.png" ffff00 0)" -eq 0 ] || fail "the other item is highlighted too"

# 町へ行く: the town page in white, then selnum's three items.
xdotool click 1
sleep 1.5
screenshot "$work/town.png"
[ "$(item_pixels "$work/town.png" ffffff 0)" -gt 20 ] || fail "no text after the choice"
xdotool mousemove $((px + 320)) $((py + 400)) click 1
sleep 1.5
xdotool mousemove $((px + 40)) $((py + 86))
screenshot "$work/selnum.png"
[ "$(item_pixels "$work/selnum.png" ffff00 2)" -gt 20 ] || fail "selnum's third item is not highlighted"
# 帰る, its page, the last line, the end.
xdotool click 1
sleep 1
for _ in 1 2; do
  xdotool mousemove $((px + 320)) $((py + 400)) click 1
  sleep 1
done
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the game did not reach its end"
wait "$pid" || fail "exit status $?"
pid=
echo "choice window: all checks passed"
