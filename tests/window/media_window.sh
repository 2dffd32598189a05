#!/usr/bin/env bash
# The media test game in the real window: the opening movie shows over the
# picture, a click ends it, and then pictures of each format and from the
# archives are on screen where the script puts them; the game ends by
# itself and leaves no extract behind.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
start_window_test 1024x768 "$@"
media="$(dirname "$velquorin")/demo_media"
[ -x "$media" ] || fail "no media tool at $media"

game="$work/game"
mkdir "$game"
"$media" "$game" 2> /dev/null || fail "could not write the media files"
iconv -f UTF-8 -t CP932 "$source_dir/tests/games/media_all/0.txt" > "$game/0.txt"

export VELQ_LOG="$work/err"
"$velquorin" "$game" 2> "$VELQ_LOG" &
pid=$!
wid=$(main_window)
read -r wx wy ww wh < <(window_geometry "$wid")
px=$wx
py=$((wy + wh - 480))

# The movie (three seconds): green grass along the bottom, under a sky that
# brightens. Looked for a few times, as a loaded machine may start it late.
movie_shown() {
  local grass
  grass=$(pixel "$work/movie.png" $((px + 600)) $((py + 440)))
  [ $((16#${grass:2:2})) -gt $((16#${grass:0:2} + 40)) ]
}
for _ in $(seq 6); do
  screenshot "$work/movie.png"
  movie_shown && break
done
movie_shown || fail "no movie on screen"

# A click ends it; the pictures follow.
xdotool mousemove $((px + 320)) $((py + 240)) click 1
sleep 1
screenshot "$work/pictures.png"
expect_pixel "$work/pictures.png" $((px + 480)) $((py + 120)) F4F4E8 "the moon of the PNG background"
expect_pixel "$work/pictures.png" $((px + 132)) $((py + 132)) F8E040 "the GIF star"
expect_pixel "$work/pictures.png" $((px + 498)) $((py + 348)) 1A5A1A "the leaf from the LZH archive"
[ "$(pixel "$work/pictures.png" $((px + 348)) $((py + 264)) | cut -c1-2)" = DC ] || fail "the lantern from the ZIP archive"

for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "exit status $?"
pid=
[ -z "$(find "$XDG_RUNTIME_DIR" -type f ! -name KijkuHhat7)" ] || fail "files left in the runtime folder"
echo "media window: all checks passed"
