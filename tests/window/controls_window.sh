#!/usr/bin/env bash
# The player's controls beyond clicks and characters, as the desktop
# backend delivers them, through the driver program beside velquorin:
# each key, the wheel, the middle button and Ctrl held become the right
# control and hold messages (repeating where they should, once where they
# should not), the skip hold ends when the window loses the keyboard, a
# virtual gamepad's buttons and stick arrive the same way, and the menu's
# exclusive popups show radio items.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
run_in_xvfb 1280x800 "$@"
source_dir=$2
driver="$(dirname "$1")/desktop_driver"
[ -x "$driver" ] || fail "no driver at $driver"
setup_sanitizers "$source_dir"
make_work_dir
trap '[ -z "${pid:-}" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; } || true; [ -n "${VELQ_KEEP:-}" ] || rm -rf "$work"' EXIT

# --- the menu bar: radio items where one of several is chosen ------------------------
"$driver" --menus > "$work/menus" 2> "$work/menus.err" || fail "--menus: $(cat "$work/menus.err")"
expected="終了 command
画面/フルスクリーン radio
画面/ウィンドウ radio
フォント/IPAGothic radio
フォント/デフォルト radio
選択肢まで進む command
表示形式/デフォルト radio
表示形式/一ページごと radio
文字速度/低速 radio
文字速度/普通 radio
文字速度/高速 radio
ＷＡＶＥ/オン check
ＷＡＶＥ/オフ check
バージョン情報 command
テキスト/テキストをクリップボードへ check"
[ "$(cat "$work/menus")" = "$expected" ] || fail "menu items drawn as: $(cat "$work/menus")"

# --- the window, with a virtual gamepad on a FIFO ------------------------------------
mkfifo "$work/pad"
export VELQ_LOG="$work/out"
VELQ_TEST_PAD="$work/pad" "$driver" > "$VELQ_LOG" 2> "$work/err" &
pid=$!
wait_for_line "$VELQ_LOG" '^ready$'
wid=$(main_window)
read -r wx wy ww wh < <(window_geometry "$wid")
xdotool windowfocus --sync "$wid"
# The lines after the mark the last step printed; moves are left out.
mark() { marked=$(wc -l < "$VELQ_LOG"); }
since_mark() { tail -n +$((marked + 1)) "$VELQ_LOG" | grep -v '^move ' | tr '\n' ';'; }
# expect_since_mark LAST_LINE EXPECTED: waits for LAST_LINE, then compares.
expect_since_mark() {
  wait_for_line "$VELQ_LOG" "^$1\$"
  sleep 0.2
  [ "$(since_mark)" = "$2" ] || fail "expected '$2', got '$(since_mark)'"
}

# Each key once: the controls (A and H after their characters, as
# before), then Space and Enter as characters, and a plain letter still a
# character.
mark
xdotool key Escape Up Down Left Right Prior Next KP_Up F1 F11 F12 a h H alt+Return KP_Enter ctrl+q space Return b
expect_since_mark 'char 0 0 98' "control escape;control up;control down;control left;control right;control pageup;\
control pagedown;control up;control help;control fullscreen;control screenshot;char 0 0 97;control autoforward;\
char 0 0 104;control hide;char 0 0 72;control hide;control fullscreen;char 0 0 13;hold skip 1;control quit;hold skip 0;char 0 0 32;char 0 0 13;char 0 0 98;"

# Held down: an arrow repeats as the toolkit repeats it, Escape and F11
# act once a press.
mark
xdotool keydown Down sleep 1.5 keyup Down
xdotool keydown Escape sleep 1.5 keyup Escape keydown F11 sleep 1.5 keyup F11 key b
wait_for_line "$VELQ_LOG" '^char 0 0 98$'
downs=$(since_mark | tr ';' '\n' | grep -c '^control down$' || true)
[ "$downs" -ge 3 ] || fail "a held Down gave $downs controls: $(since_mark)"
[ "$(since_mark | sed 's/\(control down;\)*//')" = "control escape;control fullscreen;char 0 0 98;" ] ||
  fail "held Escape and F11: $(since_mark)"

# Ctrl held is the skip hold: one press however long, one release.
mark
xdotool keydown Control_L sleep 1 keydown Control_R keyup Control_L keyup Control_R key b
expect_since_mark 'char 0 0 98' "hold skip 1;hold skip 0;char 0 0 98;"

# Losing the keyboard ends it: the quit box takes the input while Ctrl is
# down, and the key's release goes to the box. (The driver prints what
# came meanwhile once the box is answered.)
mark
xdotool keydown Control_L
wait_for_line "$VELQ_LOG" '^hold skip 1$'
"$driver" --close "$wid"
box=$(dialog_window "終了確認")
xdotool windowfocus --sync "$box" keyup Control_L
xdotool windowfocus --sync "$box" key Escape
wait_for_line "$VELQ_LOG" '^answer no$'
xdotool windowfocus --sync "$wid" key b
expect_since_mark 'char 0 0 98' "hold skip 1;close 0 0 0;answer no;hold skip 0;char 0 0 98;"

# The wheel in steps, the middle button on its release; both only over
# the window's area.
mark
xdotool mousemove $((wx + 300)) $((wy + wh - 200)) click 4 click 5 click 5 click 2
xdotool key b
expect_since_mark 'char 0 0 98' "control wheelup;control wheeldown;control wheeldown;control middleclick;char 0 0 98;"

# --- the gamepad ---------------------------------------------------------------
pad() { printf '%s\n' "$@" > "$work/pad"; }
tap() { for b in "$@"; do pad "press $b" "release $b"; done; }
# Every button: A is Enter, B and Start the Escape, Y and LB Page Up, Back
# full screen, X nothing, the D-pad the arrows; RB held the skip hold.
mark
tap a b x y start back lb up down left right
pad "press rb" "release rb"
xdotool key b
expect_since_mark 'char 0 0 98' "char 0 0 13;control escape;control pageup;control escape;control fullscreen;\
control pageup;control up;control down;control left;control right;hold skip 1;hold skip 0;char 0 0 98;"

# A direction held repeats after a delay: the D-pad and the stick alike.
# The stick acts only past its dead zone, and the newest direction held wins.
mark
pad "stick 8000 -8000"
pad "press down"
sleep 1.2
pad "release down" "stick 0 -30000"
sleep 1.2
pad "stick 0 -10000"
sleep 0.5
xdotool key b
wait_for_line "$VELQ_LOG" '^char 0 0 98$'
got=$(since_mark)
[[ "$got" =~ ^(control\ down\;){4,}(control\ up\;){4,}char\ 0\ 0\ 98\;$ ]] || fail "held directions: $got"

# Out of focus the pad is not the game's: its presses are dropped, and
# losing the focus ends the skip it held.
mark
pad "press rb"
wait_for_line "$VELQ_LOG" '^hold skip 1$'
"$driver" --close "$wid"
box=$(dialog_window "終了確認")
tap a down
pad "release rb"
sleep 0.3
xdotool windowfocus --sync "$box" key Escape
wait_for_line "$VELQ_LOG" '^answer no$'
xdotool windowfocus --sync "$wid"
tap b
expect_since_mark 'control escape' "hold skip 1;close 0 0 0;answer no;hold skip 0;control escape;"

# While the menu bar has the input (F10), the pad is not the game's
# either; the menu's own Escape closes it.
mark
xdotool key F10
sleep 0.3
tap a down
sleep 0.3
xdotool key Escape
sleep 0.3
tap b
expect_since_mark 'control escape' "control escape;"

# Unplugged with RB down, the skip ends; plugged in again, it plays on.
mark
pad "press rb"
wait_for_line "$VELQ_LOG" '^hold skip 1$'
pad "unplug"
sleep 0.3
pad "plug"
sleep 0.3
tap b
expect_since_mark 'control escape' "hold skip 1;hold skip 0;control escape;"

# A line the hook cannot read is said and skipped.
pad "press z" "stick 1"
tap b
wait_for_line "$work/err" "cannot read 'stick 1'"
grep -q "cannot read 'press z'" "$work/err" || fail "a bad pad line was not said"

"$driver" --close "$wid"
box=$(dialog_window "終了確認")
xdotool windowfocus --sync "$box" key Return
wait_for_line "$VELQ_LOG" '^exit$'
wait "$pid" || fail "driver exit status $?"
pid=
echo "controls: all checks passed"
