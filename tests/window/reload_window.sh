#!/usr/bin/env bash
# Reloading the script in place in the real window: a line edited on disk
# shows on screen without a restart, with the notice in the title; F5
# reloads too; a broken script shows its error box with the old game still
# playing behind it.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"

# write_script TEXT_OF_PAGE_ONE TEXT_OF_PAGE_TWO [EXTRA_LINE]
write_script() {
  iconv -f UTF-8 -t CP932 > "$work/game/0.txt.new" << EOF_SCRIPT
*define
game
*start
*page
$1\\
${3:-}
$2\\
end
EOF_SCRIPT
  mv "$work/game/0.txt.new" "$work/game/0.txt"
}

# White text pixels in the first row of text, characters FIRST to LAST
# (1-based, 26 pixels a character from x 8).
text_pixels() {
  colour_pixels "$1" ffffff $((8 + 26 * ($2 - 1))) 16 $((26 * ($3 - $2 + 1))) 26
}

title_of() { xdotool getwindowname "$wid"; }

mkdir "$work/game"
write_script "あ" "いいい"
launch_game "$work/game"
sleep 1.5
screenshot "$work/before.png"
[ "$(text_pixels "$work/before.png" 1 1)" -gt 10 ] || fail "no first character on the first page"
[ "$(text_pixels "$work/before.png" 2 10)" -eq 0 ] || fail "the first page shows more than one character"

# The page's line edited on disk: shown again as it now reads.
write_script "ああああああああああ" "いいい"
for _ in $(seq 50); do title_of | grep -q '読み込み直しました' && break; sleep 0.1; done
title_of | grep -q '読み込み直しました' || fail "no notice in the title after the file changed: '$(title_of)'"
sleep 1
screenshot "$work/edited.png"
[ "$(text_pixels "$work/edited.png" 8 10)" -gt 10 ] || fail "the edited line is not on screen"
grep -q '読み込み直しました' "$VELQ_LOG" || fail "no notice on standard error"

# The notice goes; F5 brings it back.
for _ in $(seq 60); do title_of | grep -q '読み込み直しました' || break; sleep 0.1; done
title_of | grep -q '読み込み直しました' && fail "the notice stays in the title"
xdotool windowfocus --sync "$wid" key F5
for _ in $(seq 30); do title_of | grep -q '読み込み直しました' && break; sleep 0.1; done
title_of | grep -q '読み込み直しました' || fail "F5 did not reload"

# A script the game would stop at: its error box, and the old game plays on.
write_script "う" "えええ" "mov %1, ?"
box=$(dialog_window "構文エラー")
kill -0 "$pid" || fail "the broken script ended the game"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 30); do xdotool search --onlyvisible --name '^構文エラー$' > /dev/null 2>&1 || break; sleep 0.1; done
sleep 0.5
screenshot "$work/kept.png"
[ "$(text_pixels "$work/kept.png" 8 10)" -gt 10 ] || fail "the old page is gone after the failed reload"
# The old script's second page follows.
xdotool mousemove $((px + 320)) $((py + 240)) click 1
sleep 1.5
screenshot "$work/next.png"
[ "$(text_pixels "$work/next.png" 1 3)" -gt 10 ] || fail "no second page of the old script"
[ "$(text_pixels "$work/next.png" 5 10)" -eq 0 ] || fail "the second page is not the old script's"
kill -0 "$pid" || fail "the game ended"
xdotool mousemove $((px + 320)) $((py + 240)) click 1
wait_for_exit
echo "reload window: all checks passed"
