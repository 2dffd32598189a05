#!/usr/bin/env bash
# The player's menu settings in the real window: font, display style, text
# speed, WAVE and full screen chosen from the menu bar in one run, back at
# the next; and a run ended by SIGTERM while the quit box is open still
# writes its files, removes its temporary folder and exits with status 0, as
# does one ended by SIGINT during a click wait.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"

game="$work/game"
mkdir "$game"
iconv -f UTF-8 -t CP932 > "$game/0.txt" << 'EOF_SCRIPT'
*define
caption "設定の試験"
globalon
game
*start
mov %300, 42
*loop
文章です。\
goto *loop
EOF_SCRIPT

# envdata as hex: screen mode, WAVE, text speed, display style, the face.
default_face_hex=$(printf 'ＭＳ ゴシック' | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
settings_hex="01000000""00000000""02000000""01000000"
envdata_hex() { od -An -tx1 "$game/envdata" | tr -d ' \n'; }

export VELQ_LOG="$work/err"
"$velquorin" "$game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
sleep 1
# フォント ▸ the first font listed (デフォルト when none is), 表示形式 ▸
# 一ページごと, 文字速度 ▸ 高速, ＷＡＶＥ ▸ オフ, then 画面 ▸ フルスクリーン.
fonts_listed=$(fc-list ':spacing=mono:lang=ja' family | wc -l)
xdotool windowfocus --sync "$wid" key F10 Right Right Down Return
xdotool windowfocus --sync "$wid" key F10 Right Right Right Right Down Down Return
xdotool windowfocus --sync "$wid" key F10 Right Right Right Right Right Down Down Down Return
xdotool windowfocus --sync "$wid" key F10 Right Right Right Right Right Right Down Down Return
read -r sw sh < <(xdotool getdisplaygeometry)
xdotool windowfocus --sync "$wid" key F10 Right Down Return
wait_for_size "$wid" "$sw $sh"
"$closer" --close "$wid"
box=$(dialog_window "終了確認")
xdotool windowfocus --sync "$box" key Return
wait_for_exit
first=$(envdata_hex)
[ "${first:0:32}" = "$settings_hex" ] || fail "settings after the first run: $first"
[ "$fonts_listed" = 0 ] || [ "${first:32}" != "${default_face_hex}00" ] || fail "the font chosen was not written"

# The next run comes back in full screen with the same settings; SIGTERM
# while the quit box is open ends it in order.
"$velquorin" "$game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
wait_for_size "$wid" "$sw $sh"
[ -n "$(find "$XDG_RUNTIME_DIR" -type d -name Velq)" ] || fail "no temporary folder while running"
"$closer" --close "$wid"
dialog_window "終了確認" > /dev/null
kill -TERM "$pid"
wait_for_exit
[ "$(envdata_hex)" = "$first" ] || fail "envdata after the second run: $(envdata_hex), after the first: $first"
[ "$(od -An -tx1 -j500 -N4 "$game/gloval.sav" | tr -d ' \n')" = 2a000000 ] || fail "gloval.sav not written"
[ -z "$(find "$XDG_RUNTIME_DIR" -type d -name Velq)" ] || fail "the temporary folder was left behind"

# SIGINT (Ctrl+C) while the game waits for a click ends it the same way.
rm "$game/gloval.sav"
"$velquorin" "$game" 2> "$VELQ_LOG" &
pid=$!
main_window > /dev/null
sleep 1
kill -INT "$pid"
wait_for_exit
[ -f "$game/gloval.sav" ] || fail "gloval.sav not written after SIGINT"
[ -z "$(find "$XDG_RUNTIME_DIR" -type d -name Velq)" ] || fail "the temporary folder was left behind after SIGINT"
echo "settings window: all checks passed"
