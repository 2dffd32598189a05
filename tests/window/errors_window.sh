#!/usr/bin/env bash
# Errors and the quit box in the real window: a fatal script error shows
# its box and, while the box is still up, has already written its title,
# message, file and line as one line on standard error; dismissing it ends
# the program with status 0. The quit box answers the keys its buttons
# show: N and Escape keep the game running, Y ends it.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"

# The error is in the second file, on its third line, after a page the
# player reads.
mkdir "$work/broken"
iconv -f UTF-8 -t CP932 > "$work/broken/0.txt" << 'EOF_SCRIPT'
*define
game
*start
最初の文章です。\
goto *more
EOF_SCRIPT
printf '*more\r\nmov %%1, 1\r\ngoto *nowhere\r\n' > "$work/broken/1.txt"

launch_game "$work/broken"
sleep 1
xdotool mousemove $((px + 320)) $((py + 240)) click 1
box=$(dialog_window "ラベルエラー")
wait_for_line "$VELQ_LOG" '^velquorin: 1\.txt:3: ラベルエラー: ラベル\*nowhereは存在しません \(no label \*nowhere\)$' 5
kill -0 "$pid" || fail "the program ended before the box was dismissed"
screenshot "$work/fatal.png"
xdotool windowfocus --sync "$box" key Return
wait_for_exit
[ "$(grep -c 'ラベルエラー' "$VELQ_LOG")" = 1 ] || fail "the error was written more than once"

# The quit box: N, then Escape, keep playing; Y ends the game.
mkdir "$work/game"
iconv -f UTF-8 -t CP932 > "$work/game/0.txt" << 'EOF_SCRIPT'
*define
game
*start
*loop
文章です。\
goto *loop
EOF_SCRIPT
launch_game "$work/game"
sleep 1
for key in n Escape; do
  "$closer" --close "$wid"
  box=$(dialog_window "終了確認")
  xdotool windowfocus --sync "$box" key "$key"
  for _ in $(seq 30); do xdotool search --onlyvisible --name '^終了確認$' > /dev/null 2>&1 || break; sleep 0.1; done
  xdotool search --onlyvisible --name '^終了確認$' > /dev/null 2>&1 && fail "$key left the quit box open"
  sleep 0.3
  kill -0 "$pid" || fail "$key ended the program"
done
"$closer" --close "$wid"
box=$(dialog_window "終了確認")
xdotool windowfocus --sync "$box" key y
wait_for_exit
echo "errors window: all checks passed"
