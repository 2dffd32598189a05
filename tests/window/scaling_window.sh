#!/usr/bin/env bash
# The scaled window, on two screens. On a wide one (1920x1200): the picture
# at 1x and 2x (sharp, pixel for pixel) and at a fractional size after a
# resize (2.25: sharp twice, the rest smoothed, bars beside it), with the
# pointer mapped back exactly at each and clicks on the bars kept from the
# game; --scale and its usage errors; the hi-DPI default; the size and
# place remembered in the settings store, a place off every monitor and a
# Scale setting. On a 5:4 one (1280x1024): full screen with bars above and
# below, the menu bar brought back from the top bar, clicks on the bars
# never reaching the game.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
if [ -z "${VELQ_IN_XVFB:-}" ]; then
  VELQ_IN_XVFB=1 VELQ_SCREEN=wide "$with_xvfb" 1920x1200x24 "$0" "$@"
  VELQ_IN_XVFB=1 VELQ_SCREEN=square "$with_xvfb" 1280x1024x24 "$0" "$@"
  echo "scaling window: all checks passed"
  exit 0
fi
start_window_test unused "$@"
driver=$closer
registry="$XDG_CONFIG_HOME/velquorin/registry.ini"

# start_driver [ARGS]: the driver's test pattern in a window; sets pid, wid,
# the picture's top left corner px, py (at the window's left, under the
# menu bar of menu_h rows) and the window's size ww, wh.
start_driver() {
  export VELQ_LOG="$work/driver.out"
  "$driver" "$@" > "$VELQ_LOG" 2> "$work/driver.err" &
  pid=$!
  wait_for_line "$VELQ_LOG" '^ready$'
  wid=$(main_window)
  sleep 0.5
  read -r wx wy ww wh < <(window_geometry "$wid")
}

# click_at X Y: a left click at a screen position, and the number of left
# releases the program has reported so far in $lups.
click_at() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.3
  lups=$(grep -c '^lup ' "$VELQ_LOG" || true)
}

# expect_click SX SY "X Y": a click at screen SX,SY reaches the program at
# picture X,Y (and is the last one it saw).
expect_click() {
  xdotool mousemove "$1" "$2" click 1
  wait_for_line "$VELQ_LOG" "^lup $3 0$"
  [ "$(grep '^lup ' "$VELQ_LOG" | tail -1)" = "lup $3 0" ] || fail "click at $1,$2: $(grep '^lup ' "$VELQ_LOG" | tail -1)"
}

# sharp_share FILE X Y W: the percentage of the W pixels of row Y from X that
# are black or white to within 16 levels.
sharp_share() {
  convert "$1" -crop "${4}x1+$2+$3" -depth 8 txt:- | awk -F'[(),]' 'NR > 1 {
      n++; if (($3 <= 16 && $4 <= 16 && $5 <= 16) || ($3 >= 239 && $4 >= 239 && $5 >= 239)) pure++ }
    END { print int(100 * pure / n) }'
}

stop_driver() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

wide_screen() {
  # --- 1x and 2x: pixel for pixel ------------------------------------------------
  local scale
  for scale in 1 2; do
    start_driver --scale "$scale"
    [ "$ww" = $((640 * scale)) ] || fail "--scale $scale: window width $ww"
    menu_h=$((wh - 480 * scale))
    px=$wx py=$((wy + menu_h))
    screenshot "$work/scale$scale.png"
    # The stripes: each picture column is exactly $scale screen columns.
    local i
    for i in $(seq 0 $((4 * scale - 1))); do
      local want=000000
      [ $((i / scale % 2)) = 1 ] && want=FFFFFF
      expect_pixel "$work/scale$scale.png" $((px + 200 * scale + i)) $((py + 60 * scale)) "$want" "stripe at ${scale}x"
    done
    expect_pixel "$work/scale$scale.png" $((px + scale - 1)) $((py + 100)) FF00FF "frame at ${scale}x"
    expect_pixel "$work/scale$scale.png" $((px + scale)) $((py + 100)) FF0000 "inside the frame at ${scale}x"
    # The first and the last screen pixel of picture pixel 500,100.
    expect_click $((px + 500 * scale)) $((py + 100 * scale)) "500 100"
    expect_click $((px + 501 * scale - 1)) $((py + 101 * scale - 1)) "500 100"
    expect_click $((px + 500 * scale - 1)) $((py + 100 * scale - 1)) "499 99"
    [ "$scale" = 2 ] || stop_driver
  done

  # --- resized to 1500x1080 below the menu: 2.25 across 1440, bars of 30 ---------
  xdotool windowsize "$wid" 1500 $((1080 + menu_h))
  wait_for_size "$wid" "1500 $((1080 + menu_h))"
  sleep 0.5
  screenshot "$work/fraction.png"
  expect_pixel "$work/fraction.png" $((px + 10)) $((py + 500)) 000000 "left bar"
  expect_pixel "$work/fraction.png" $((px + 1490)) $((py + 500)) 000000 "right bar"
  expect_pixel "$work/fraction.png" $((px + 30)) $((py + 500)) FF00FF "frame after the bar"
  local share
  share=$(sharp_share "$work/fraction.png" $((px + 30 + 450)) $((py + 135 + 1)) 220)
  # Sharp to twice, then smoothed: two of three pixels keep a pure colour
  # (smoothing the whole 2.25 would keep fewer than one in four), but not
  # all of them (that would be no smoothing).
  [ "$share" -ge 55 ] && [ "$share" -lt 90 ] || fail "stripes at 2.25: $share% pure"
  # Picture pixel 500,100 spans screen 1155..1157 (1125 to 1127.25 past the bar).
  expect_click $((px + 30 + 1125)) $((py + 225)) "500 100"
  expect_click $((px + 30 + 1127)) $((py + 227)) "500 100"
  expect_click $((px + 30 + 1124)) $((py + 224)) "499 99"
  click_at $((px + 10)) $((py + 300))
  local before=$lups
  click_at $((px + 1495)) $((py + 300))
  [ "$lups" = "$before" ] && [ "$(grep -c '^ldown ' "$VELQ_LOG")" = "$lups" ] || fail "a click on a bar reached the program"
  stop_driver

  # --- the real program: usage errors ------------------------------------------------
  local args status
  for args in "--scale 0" "--scale 9" "--scale 2x" "--scale" "--scale 2 --headless" "--headless --scale 2"; do
    status=0
    # shellcheck disable=SC2086
    "$velquorin" $args "$work/game" > /dev/null 2> "$work/usage.err" || status=$?
    [ "$status" = 2 ] || fail "velquorin $args: exit status $status"
    grep -q '^velquorin: --scale ' "$work/usage.err" || fail "velquorin $args: $(head -1 "$work/usage.err")"
    grep -q '^usage: ' "$work/usage.err" || fail "velquorin $args: no usage line"
  done

  # --- the default on a hi-DPI screen: the largest whole factor that fits -----------
  # 1920x1200 at GDK scale 2 holds 2x (1280x960 and the menu bar), not 3x.
  gdk_scale=2 run_game "$work/game"
  read -r wx wy ww wh < <(window_geometry "$wid")
  [ "$ww" = 1280 ] || fail "hi-DPI default: window width $ww"
  quit_game
  rm -rf "$XDG_CONFIG_HOME"
  run_game "$work/game"
  read -r wx wy ww wh < <(window_geometry "$wid")
  [ "$ww" = 640 ] || fail "default without hi-DPI: window width $ww"
  quit_game

  # --- size and place kept for the next run ------------------------------------------
  run_game "$work/game" --scale 2
  read -r wx wy ww wh < <(window_geometry "$wid")
  [ "$ww" = 1280 ] || fail "--scale 2: window width $ww"
  menu_h=$((wh - 960))
  xdotool windowmove "$wid" 200 100 windowsize "$wid" 1000 $((800 + menu_h))
  wait_for_size "$wid" "1000 $((800 + menu_h))"
  quit_game
  grep -qx 'WindowSize=1000x800' "$registry" || fail "size not kept: $(cat "$registry")"
  grep -qx 'WindowPosition=200,100' "$registry" || fail "place not kept: $(cat "$registry")"
  run_game "$work/game"
  [ "$(window_geometry "$wid")" = "200 100 1000 $((800 + menu_h))" ] || fail "not back: $(window_geometry "$wid")"
  quit_game
  # A place off every monitor is not used; the size still is.
  sed -i 's/^WindowPosition=.*/WindowPosition=5000,-3000/' "$registry"
  run_game "$work/game"
  read -r wx wy ww wh < <(window_geometry "$wid")
  [ "$wx $wy" != "5000 -3000" ] && [ "$wx" -lt 1920 ] && [ "$wy" -ge 0 ] || fail "placed off the screen at $wx,$wy"
  [ "$ww" = 1000 ] || fail "size not kept beside a bad place: $ww"
  quit_game
  # Scale in the settings wins over the size kept; a bad one is named.
  printf 'Scale=1\n' >> "$registry"
  run_game "$work/game"
  read -r wx wy ww wh < <(window_geometry "$wid")
  [ "$ww" = 640 ] || fail "Scale=1: window width $ww"
  quit_game
  sed -i 's/^Scale=.*/Scale=huge/' "$registry"
  run_game "$work/game"
  read -r wx wy ww wh < <(window_geometry "$wid")
  [ "$ww" = 640 ] || fail "Scale=huge: window width $ww (the size kept last is 640)"
  quit_game
  grep -q '^velquorin: ignoring the setting Scale=huge$' "$VELQ_LOG" || fail "bad Scale not named"
}

# run_game ARGS: velquorin with ARGS and its window, as launch_game does;
# $gdk_scale, when set, is the toolkit's scale factor for it.
run_game() {
  export VELQ_LOG="$work/err"
  GDK_SCALE="${gdk_scale:-1}" "$velquorin" "$@" 2> "$VELQ_LOG" &
  pid=$!
  wid=$(main_window)
  sleep 0.5
}

# quit_game: the close box answered Yes; the program must end with status 0.
quit_game() {
  "$closer" --close "$wid"
  local box
  box=$(dialog_window "終了確認")
  xdotool windowfocus --sync "$box" key Return
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || fail "exit status $status"
}

square_screen() {
  # --- 5:4 full screen: 2x with bars of 32 rows above and below ---------------------
  start_driver --scale 2
  local window_size="$ww $wh"
  xdotool windowfocus --sync "$wid" key F10 Right Down Return
  wait_for_line "$VELQ_LOG" '^fullscreen on$'
  wait_for_size "$wid" "1280 1024"
  xdotool mousemove 640 600
  sleep 0.5
  screenshot "$work/full.png"
  expect_pixel "$work/full.png" 300 5 000000 "top bar with the menu hidden"
  expect_pixel "$work/full.png" 300 1020 000000 "bottom bar"
  expect_pixel "$work/full.png" 300 33 FF00FF "the frame's top row, twice as tall"
  expect_pixel "$work/full.png" 300 34 FF0000 "the picture under the frame"
  # The pointer at the top edge of the screen, in the bar, brings the menu
  # bar back; lower down the picture it goes again.
  xdotool mousemove 640 0
  sleep 0.5
  screenshot "$work/menu.png"
  [ "$(pixel "$work/menu.png" 300 5)" != 000000 ] || fail "no menu bar from the top edge"
  xdotool mousemove 640 600
  sleep 0.5
  screenshot "$work/hidden.png"
  expect_pixel "$work/hidden.png" 300 5 000000 "menu bar not hidden again"
  # Clicks on the bars never reach the program; one on the picture does.
  click_at 640 1010
  click_at 100 1000
  [ "$lups" = 0 ] && ! grep -q '^ldown ' "$VELQ_LOG" || fail "a click on a bar reached the program"
  expect_click 640 600 "320 284"
  # Back to the window through the floating menu: the size it had, 2x again.
  xdotool mousemove 640 0
  sleep 0.5
  xdotool key F10 Right Down Down Return
  wait_for_line "$VELQ_LOG" '^fullscreen off$'
  wait_for_size "$wid" "$window_size"
  sleep 0.5
  read -r wx wy ww wh < <(window_geometry "$wid")
  screenshot "$work/back.png"
  px=$wx py=$((wy + wh - 960))
  expect_pixel "$work/back.png" $((px + 400)) $((py + 120)) 000000 "stripe at 2x after full screen"
  expect_pixel "$work/back.png" $((px + 402)) $((py + 120)) FFFFFF "stripe at 2x after full screen"
  expect_pixel "$work/back.png" $((px + 1)) $((py + 1)) FF00FF "frame at 2x after full screen"
  expect_pixel "$work/back.png" $((px + 2)) $((py + 2)) FF0000 "frame at 2x after full screen"
  "$closer" --close "$wid"
  xdotool windowfocus --sync "$(dialog_window "終了確認")" key Return
  wait_for_line "$VELQ_LOG" '^exit$'
  wait "$pid" || fail "driver exit status $?"
  pid=
}

mkdir "$work/game"
printf '*define\r\ngame\r\n*start\r\n*loop\r\nwait 100000\r\ngoto *loop\r\n' > "$work/game/0.txt"
case "$VELQ_SCREEN" in
  wide) wide_screen ;;
  square) square_screen ;;
esac
echo "scaling window ($VELQ_SCREEN screen): checks passed"
