#!/usr/bin/env bash
# Text out in the real window: with nothing asked for, nothing is copied and
# nothing listens; the menu bar's last entry turns the clipboard on, after
# which each line shown is on the clipboard and the primary selection; the
# toggle is remembered for the next run; with --text-server a WebSocket
# client receives the lines.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"
command -v xclip > /dev/null || fail "xclip is not installed (scripts/install-deps.sh test)"

game="$work/game"
mkdir "$game"
iconv -f UTF-8 -t CP932 > "$game/0.txt" << 'EOF_SCRIPT'
*define
game
*start
一行目の#FFFF00文!s0です@
二行目の文です@
*loop
三行目の文です\
goto *loop
EOF_SCRIPT

clip() { timeout 5 xclip -o -selection "$1" 2> /dev/null || true; }

launch_game "$game"
sleep 1.5
[ -z "$(clip clipboard)" ] || fail "something was copied with the toggle off: $(clip clipboard)"
[ -z "$(clip primary)" ] || fail "something was selected with the toggle off"
ss -ltnpH | grep -q "pid=$pid," && fail "the game listens without --text-server"

# F10 opens the menu bar at its first entry; Left wraps to the last, ours.
xdotool windowfocus --sync "$wid" key F10 Left Return
sleep 0.5
xdotool mousemove $((px + 320)) $((py + 400)) click 1
sleep 1
[ "$(clip clipboard)" = "二行目の文です" ] || fail "the clipboard holds '$(clip clipboard)', not the line shown"
[ "$(clip primary)" = "二行目の文です" ] || fail "the primary selection holds '$(clip primary)'"
grep -q '^TextToClipboard=1' "$XDG_CONFIG_HOME/velquorin/registry.ini" || fail "the toggle is not remembered"
kill -TERM "$pid"
wait_for_exit

# The next run copies from its first line, and serves a WebSocket client.
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export VELQ_LOG="$work/err"
"$velquorin" --text-server="$port" "$game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
sleep 1.5
[ "$(clip clipboard)" = "一行目の文です" ] || fail "the remembered toggle copies nothing: '$(clip clipboard)'"
/usr/bin/python3 - "$port" > "$work/received" << 'EOF_CLIENT' &
import asyncio, sys, websockets
async def main():
    async with websockets.connect(f"ws://127.0.0.1:{sys.argv[1]}/") as ws:
        for _ in range(3):
            print(await asyncio.wait_for(ws.recv(), 20), flush=True)
asyncio.run(main())
EOF_CLIENT
client=$!
sleep 1
read -r wx wy ww wh < <(window_geometry "$wid")
for _ in 1 2; do
  xdotool mousemove $((wx + 320)) $((wy + wh - 80)) click 1
  sleep 1
done
wait "$client" || fail "the WebSocket client did not get three lines: $(cat "$work/received")"
[ "$(cat "$work/received")" = "$(printf '一行目の文です\n二行目の文です\n三行目の文です')" ] ||
  fail "the client received: $(cat "$work/received")"
kill -TERM "$pid"
wait_for_exit
echo "text out window: all checks passed"
