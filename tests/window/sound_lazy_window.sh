#!/usr/bin/env bash
# The sound stack is there only for a game that plays sound. The game waits
# for a click first with no sound command anywhere near: nothing of SDL,
# ALSA or PulseAudio is mapped then and no sound thread runs. A sound
# command comes into sight at the second wait (far enough on that the look
# at the start did not reach it): the device opens in the background
# there, before the sound plays, and the sound is then heard (SDL's disk
# driver records it).
set -euo pipefail
[ -n "${VELQ_TRACE:-}" ] && set -x
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"
probe="$(dirname "$velquorin")/sound_probe"
[ -x "$probe" ] || fail "no probe at $probe"

game="$work/game"
mkdir "$game"
"$probe" write "$game" || fail "cannot write the game's sounds"
{
  printf '*define\ngame\n*start\n一@\n'
  # 320 KiB of comment lines between the first wait and the sound.
  for _ in $(seq 5120); do printf ';%063d\n' 0; done
  printf '二@\nwave "click.wav"\nwait 500\nend\n'
} | iconv -f UTF-8 -t CP932 > "$game/0.txt"

# The libraries of the sound stack mapped, and the sound threads running.
audio_maps() { grep -E 'libSDL2|libasound|libpulse' "/proc/$pid/maps" | awk '{print $6}' | sort -u || true; }
sound_threads() { cat /proc/"$pid"/task/*/comm 2> /dev/null | grep -E '^SDL' || true; }

export VELQ_LOG="$work/err"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$velquorin" "$game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
read -r wx wy ww wh < <(window_geometry "$wid")
sleep 1.5
[ -z "$(audio_maps)" ] || fail "a game that has played nothing maps $(audio_maps | tr '\n' ' ')"
[ -z "$(sound_threads)" ] || fail "a game that has played nothing runs $(sound_threads | tr '\n' ' ')"
[ ! -e "$work/out.raw" ] || fail "a sound device was opened before any sound was in sight"

xdotool mousemove $((wx + 320)) $((wy + wh - 240)) click 1
# At the second wait, before its click: the device opens meanwhile.
opened=
for _ in $(seq 50); do
  audio_maps | grep -q libSDL2 && [ -e "$work/out.raw" ] && { opened=1; break; }
  sleep 0.1
done
[ -n "$opened" ] || fail "the device did not open in the background when a sound came into sight"
xdotool click 1
for _ in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$pid" 2> /dev/null && fail "the game did not end after its sound"
wait_for_exit
grep -q "no audio device" "$VELQ_LOG" && fail "the disk driver was not taken"
# Silence is all zero bytes (float samples): the sound left others.
[ "$(tr -d '\0' < "$work/out.raw" | head -c 1 | wc -c)" -eq 1 ] || fail "the sound was not heard"
echo "sound lazy window: ok"
