#!/usr/bin/env bash
# The click wait's cursor in the real window, shown by the X server on its
# own clock: while the game waits, a small window of the cursor's size sits
# over the picture and the cursor steps through its cells; a click ends it
# (the cell's area is the picture again, the next page shows with its own
# cursor); at twice the size the cursor steps at twice the size, and at
# one and a half times, smoothed, as well.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1600x1200 "$@"

game="$work/game"
mkdir "$game"
iconv -f UTF-8 -t CP932 > "$game/0.txt" << 'EOF'
*define
game
*start
あいうえお\
かきく\
さしすせそ\
end
EOF
# Three 16x16 cells: red, green, blue. The top left pixel's colour is the
# key, so the red cell shows the picture's black.
for n in 0 1; do
  convert -size 16x16 xc:red xc:lime xc:blue +append -type truecolor BMP3:"$game/cursor$n.bmp"
done

launch_game "$game"

# The colours a cell of the picture shows over a second, read back in turns.
colours_seen() {  # x y (screen)
  local seen=""
  for _ in $(seq 8); do
    seen="$seen $(import -window root -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR == 2 { print $3 }' | cut -c2-7)"
    sleep 0.12
  done
  echo "$seen" | tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' '
}
# The mapped children of the game's window the size of a cursor cell.
cursor_windows() {  # size, as WxH
  xwininfo -children -id "$wid" | awk -v size="$1" '$0 ~ "[0-9]+ children?:" { c = 1; next }
    c && $0 ~ size "\\+" { n++ } END { print n + 0 }'
}

# Fails unless the cell at picture (x, y) shows at least two of the
# cursor's colours and no other.
expect_steps() {  # x y (picture, at the window's size), what
  local seen c
  seen=$(colours_seen $((px + $1)) $((py + $2)))
  [ "$(echo "$seen" | wc -w)" -ge 2 ] || fail "$3 does not step: $seen"
  for c in $seen; do
    case $c in 000000 | 00FF00 | 0000FF) ;; *) fail "$3 shows $c, none of its cells ($seen)" ;; esac
  done
}
# Sizes the window's picture area to W x H and finds the picture again.
resize_picture() {  # width height
  xdotool windowsize "$wid" "$1" $(($2 + bar))
  wait_for_size "$wid" "$1 $(($2 + bar))"
  local wx wy
  read -r wx wy _ _ < <(window_geometry "$wid")
  px=$wx
  py=$((wy + bar))
  sleep 1
}
read -r _ _ _ wh < <(window_geometry "$wid")
bar=$((wh - 480))

# "あいうえお" ends at x 8 + 5 * 26 = 138; the cursor's cell starts there.
sleep 1.5
expect_steps 142 20 "the cursor"
[ "$(cursor_windows 17x17)" -ge 1 ] || fail "no window of the cursor's size over the picture: $(xwininfo -children -id "$wid")"

# A click: the next page, "かきく", its cursor at x 8 + 3 * 26 = 86; where
# the first cursor was is the picture's black again.
xdotool mousemove $((px + 320)) $((py + 240)) click 1
sleep 1
seen=$(colours_seen $((px + 142)) $((py + 20)))
[ "$seen" = "000000 " ] || fail "the first cursor's area after the click shows $seen"
expect_steps 90 20 "the second page's cursor"

# At twice the size (the bar's height kept), the cursor steps at twice the size.
resize_picture 1280 960
expect_steps $((2 * 90)) $((2 * 20)) "the cursor at twice the size"
[ "$(cursor_windows 34x34)" -ge 1 ] || fail "no window of twice the cursor's size: $(xwininfo -children -id "$wid")"

# At a size no whole factor gives (1.5x, smoothed), the frames are drawn as
# the window draws the picture and still stepped by the X server.
resize_picture 960 720
expect_steps 135 33 "the cursor at 1.5x"
[ "$(cursor_windows '[0-9]+x[0-9]+')" -ge 1 ] || fail "no cursor window at 1.5x: $(xwininfo -children -id "$wid")"
screenshot "$work/scaled.png"

kill "$pid"
wait "$pid" 2> /dev/null || true
pid=
echo "cursor window: ok"
