#!/usr/bin/env bash
# Sound in the real window, recorded: SDL's disk driver stands in for the
# sound card and writes what the mixer sends it to a file. The game plays a
# MIDI piece, a looping CD track file that fades out on `stop`, an MP3, and
# a voice on the click that ends its wait; the recording must hold each of
# them at its level, in that order.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"
probe="$(dirname "$velquorin")/sound_probe"
[ -x "$probe" ] || fail "no probe at $probe"

game="$work/game"
mkdir "$game"
"$probe" write "$game" || fail "cannot write the game's sounds"
iconv -f UTF-8 -t CP932 > "$game/0.txt" << 'EOF2'
*define
clickvoice "click.wav",""
game
*start
playonce "bgm.mid"
wait 1000
play "*2"
wait 1300
stop
wait 200
mp3 "m.mp3"
wait 600
音@
wait 600
end
EOF2

export VELQ_LOG="$work/err"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$velquorin" "$game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
read -r wx wy ww wh < <(window_geometry "$wid")
# The click wait comes after about 4.1 s of sound: the 1.2 s track comes
# round once before the stop, and its fade ends before its second end.
sleep 5
xdotool mousemove $((wx + 320)) $((wy + wh - 240)) click 1
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the game did not end after its voice"
wait "$pid" || fail "exit status $?"
pid=
grep -q "no audio device" "$VELQ_LOG" && fail "the disk driver was not taken"
"$probe" check "$work/out.raw" || fail "the recording does not sound right"
echo "sound window: ok"
