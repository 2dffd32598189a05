#!/usr/bin/env bash
# A game controller attached costs an idle wait nothing: the loop wakes for
# the controller's input, not to ask for it every few milliseconds. The
# program's wakes (the timeslices its threads were given) are counted over
# a while at a click wait whose cursor the X server animates on its own;
# then the pad's A button still ends the wait at once.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"

game="$work/game"
mkdir "$game"
iconv -f UTF-8 -t CP932 > "$game/0.txt" << 'EOF2'
*define
game
*start
あいうえお@
end
EOF2
for n in 0 1; do
  convert -size 16x16 xc:red xc:lime xc:blue +append -type truecolor BMP3:"$game/cursor$n.bmp"
done

mkfifo "$work/pad"
# A writer holds the FIFO open all along, as a real pad's node stays.
exec 3<> "$work/pad"
export VELQ_TEST_PAD="$work/pad"
launch_game "$game"
xdotool windowfocus --sync "$wid"

# Timeslices given to every thread of the program so far.
wakes() { cat /proc/"$pid"/task/*/schedstat 2> /dev/null | awk '{ n += $3 } END { print n + 0 }'; }
sleep 2
before=$(wakes)
sleep 3
after=$(wakes)
# Asking the controller every 50 ms would be 60 wakes here; a few are
# allowed for whatever the system itself delivers.
[ $((after - before)) -le 10 ] || fail "$((after - before)) wakes in 3 s at an idle click wait with a pad attached"

printf 'press a\nrelease a\n' >&3
wait_for_exit
echo "PASS"
