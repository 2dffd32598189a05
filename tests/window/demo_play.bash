# The demo game played through in the real window with one kind of input
# alone (sourced by the scripts that play it; not a test itself). The
# caller defines `act NAME` for NAME in: confirm cancel up down left right.
#
# The way through: the pages to the choice, a save into slot 1 from the
# system menu there, the park, the movie, the picture buttons' load of
# slot 1, back at the choice the field this time, and the last button,
# which ends the game. No transcript: where the game is comes from the
# window's picture, compared with the pictures the headless run of the
# same keys draws at the same places (the glyphs and the composition are
# the same code), and the end from the save file and the exit status.
#
# The input goes only at moments the picture has stopped changing, and the
# way to each checkpoint is "confirm until the picture is that one": a
# confirm too many there is harmless (it ends a line being drawn, or falls
# on the choice or the button wait, where with nothing highlighted it
# does nothing), so no count of clicks has to match the machine's speed.

# demo_references: copies the demo into $work/game and draws the pictures
# the checkpoints are known by into $work/ref_*.png, with the headless
# program and the same controls as keys.
demo_references() {
  local demo
  demo="$(dirname "$velquorin")/demo"
  [ -f "$demo/0.txt" ] || fail "no demo game at $demo"
  cp -r "$demo" "$work/game"
  cp -r "$demo" "$work/headless_game"
  cat > "$work/keys.txt" << 'EOF'
3000 key enter
6000 key enter
10000 key enter
14000 key enter
18000 key enter
21000 key escape
22000 key down
22200 key enter
23000 key down
23200 key enter
24000 key down
24200 key enter
25000 key down
25200 key enter
28500 key enter
32000 key enter
35500 key enter
39500 key enter
43500 key enter
47500 key enter
51500 key enter
55500 key enter
64500 key right
64700 key right
64900 key enter
65500 key down
65700 key enter
66500 key down
66700 key enter
69500 key down
69700 key down
69900 key enter
EOF
  local at name
  for at_name in 20800:choice 21500:system_menu 60000:board 72500:field; do
    at=${at_name%%:*} name=${at_name#*:}
    # A run cut short by --until ends with its own status; the picture is what counts.
    XDG_CONFIG_HOME="$work/headless_config" "$velquorin" --headless --input "$work/keys.txt" --until "$at" \
      --screenshot "$work/ref_$name.png" "$work/headless_game" > "$work/headless_$name.txt" 2>&1 || true
    [ -s "$work/ref_$name.png" ] || fail "headless reference $name: $(tail -3 "$work/headless_$name.txt")"
    rm -f "$work/headless_game"/save*.dat
  done
}

# picture_shot FILE: the game's picture as the screen shows it.
picture_shot() {
  import -window root -crop "640x480+$px+$py" +repage "$1" || fail "import failed"
}

# How many pixels differ between two pictures (the wait cursor is 400, a
# sprite's twinkle about 1000, a line of text several thousand).
pixels_apart() {
  compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# settle FILE: waits until the picture holds still (the wait cursor and a
# twinkling sprite aside) and keeps it in FILE.
settle() {
  local n
  picture_shot "$work/settle_a.png"
  for n in $(seq 120); do
    sleep 0.3
    picture_shot "$work/settle_b.png"
    if [ "$(pixels_apart "$work/settle_a.png" "$work/settle_b.png")" -lt 1200 ]; then
      mv "$work/settle_b.png" "$1"
      return 0
    fi
    mv "$work/settle_b.png" "$work/settle_a.png"
  done
  fail "the picture never held still"
}

# reach REFERENCE [ACTION]: until the still picture is the reference one,
# does ACTION (nothing when none is given) at each still picture.
reach() {
  local ref="$work/ref_$1.png" action=${2:-}
  for _ in $(seq 60); do
    settle "$work/now.png"
    if [ "$(pixels_apart "$work/now.png" "$ref")" -lt 1500 ]; then
      cp "$work/now.png" "$work/seen_$1.png"
      return 0
    fi
    [ -z "$action" ] || act "$action"
  done
  fail "never reached the picture $1 (last: $work/now.png)"
}

# acts NAME...: each at a still picture.
acts() {
  local name
  for name in "$@"; do
    settle "$work/now.png"
    act "$name"
  done
}

# play_demo: plays it from the start to the end; the window is $wid, the
# program $pid.
play_demo() {
  # The pointer stays off the window: a hover would draw a highlight the
  # references do not have.
  xdotool mousemove 790 590
  xdotool windowfocus --sync "$wid"
  reach choice confirm
  # Save in slot 1 from the system menu (セーブ, the first slot, はい).
  acts cancel
  reach system_menu
  acts down confirm down confirm down confirm
  [ -f "$work/game/save1.dat" ] || { sleep 1; [ -f "$work/game/save1.dat" ]; } || fail "no save file"
  reach choice
  # The park, then on through the night and the movie to the buttons.
  acts down confirm
  reach board confirm
  # The middle button loads slot 1, which brings back the choice.
  acts right right confirm down confirm down confirm
  reach choice
  # The field this time, and the last button ends the game.
  acts down down confirm
  reach field
  reach board confirm
  acts left confirm
  wait_for_exit
}
