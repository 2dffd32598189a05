#!/usr/bin/env bash
# The game that plays every picture command, every built-in transition and
# every timed wait, in the real window: it must run to its end, and the
# picture on screen at the end shows what composition computes.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"

game="$work/game"
mkdir "$game"
# The same pictures as the headless run, in solid colours.
bmp() { convert "$@" -type truecolor BMP3:- ; }
bmp -size 640x480 xc:'#204060' > "$game/bg.bmp"
bmp -size 100x200 xc:'#00C000' > "$game/stand.bmp"
bmp -size 100x200 xc:yellow -fill magenta -draw 'rectangle 0,0,9,199' -draw 'rectangle 0,0,99,9' > "$game/keyed.bmp"
bmp -size 20x20 xc:white -size 20x20 xc:black +append > "$game/alpha.bmp"
bmp -size 10x10 xc:red xc:lime xc:blue +append > "$game/strip.bmp"
bmp -size 32x32 gradient: > "$game/mask.bmp"
# The script, holding its last picture on screen for a moment before `end`.
sed 's/^end$/wait 2500\nend/' "$source_dir/tests/games/graphics_all/0.txt" | iconv -f UTF-8 -t CP932 > "$game/0.txt"

export VELQ_LOG="$work/err"
start=$(date +%s)
"$velquorin" "$game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
read -r wx wy ww wh < <(window_geometry "$wid")
[ "$ww" = 640 ] && [ "$wh" -gt 480 ] || fail "window size ${ww}x$wh"
px=$wx
py=$((wy + wh - 480))

# Every transition and wait runs in real time here: about six seconds to
# the last picture. Wait for it: sprite 3's white half over the background
# (an earlier white screen also whitens that pixel, so look at both).
for _ in $(seq 150); do
  screenshot "$work/end.png"
  [ "$(pixel "$work/end.png" $((px + 305)) $((py + 305)))" = FFFFFF ] &&
    [ "$(pixel "$work/end.png" $((px + 5)) $((py + 5)))" = 204060 ] && break
  sleep 0.1
done
expect_pixel "$work/end.png" $((px + 5)) $((py + 5)) 204060 "background"
expect_pixel "$work/end.png" $((px + 320)) $((py + 400)) 00C000 "centre standing picture"
expect_pixel "$work/end.png" $((px + 305)) $((py + 305)) FFFFFF "sprite 3"
expect_pixel "$work/end.png" $((px + 505)) $((py + 5)) 204060 "sprite 2 cleared"

wait "$pid" || fail "the game did not end with status 0"
pid=
elapsed=$(( $(date +%s) - start ))
# Nominal length of the transitions and waits: a little over 6 s.
[ "$elapsed" -ge 5 ] || fail "the game ended after ${elapsed}s: its transitions did not take their time"
echo "graphics window test passed (${elapsed}s)"
