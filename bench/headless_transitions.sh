#!/usr/bin/env bash
# Real time of headless runs through transitions: the demo's play-through,
# a game of 50 pages each entered by a 300 ms cross-fade, and the same game
# with instant effects. Each is timed with the frames drawn only when
# something looks (the default) and with every frame drawn (--every-frame);
# given a second binary (an older build), that one is timed too.
#
# It also checks that nothing anyone can see changed: the demo played with
# a screenshot every 100 ms and the fade game with one every 7 ms give the
# same transcript and byte-identical screenshots both ways (and with the
# older binary, when given).
#
# Usage: bench/headless_transitions.sh path/to/velquorin [path/to/older-velquorin] [runs]
# Builds nothing; point it at Release builds. The demo folder is taken from
# beside the binary (build/release/demo); each run plays a fresh copy.
set -euo pipefail

velquorin=${1:?usage: $0 path/to/velquorin [older-velquorin] [runs]}
older=${2:-}
runs=${3:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
demo=$(dirname "$velquorin")/demo
[ -x "$velquorin" ] || { echo "not an executable: $velquorin" >&2; exit 2; }
[ -d "$demo" ] || { echo "no demo folder at $demo (build velquorin first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fade game: page n fades to a colour of its own, shows a line and
# waits for a click; `0 advance` lines click through every page.
make_fades() {  # folder, effect line
  mkdir -p "$1"
  {
    printf '*define\n%s\ngame\n*start\n' "$2"
    for n in $(seq 1 50); do
      printf 'bg #%02x%02x%02x,10\n' $((n * 5)) $((255 - n * 5)) $((n * 3 % 256))
      printf '\x83\x79\x81\x5b\x83\x57%d\x81\x42\\\n' "$n"  # "ページ<n>。" and a page wait
    done
    printf 'end\n'
  } > "$1/0.txt"
}
make_fades "$work/fades" "effect 10,10,300"
make_fades "$work/instant" "effect 10,1"
for _ in $(seq 1 50); do echo "0 advance"; done > "$work/advance.txt"

# Prints the real time of one run in milliseconds.
time_run() {  # binary, game folder, input, extra option or ""
  rm -rf "$work/play" && cp -r "$2" "$work/play"
  local start end
  start=$(date +%s%N)
  "$1" --headless $4 --input "$3" "$work/play" > /dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# median, then min-max, of the numbers on standard input
summary() {
  sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                   printf "median %7.1f ms  (min %d, max %d, %d runs)", m, v[1], v[NR], NR }'
}

measure() {  # label, binary, game, input, option
  local times=()
  for _ in $(seq 1 "$runs"); do times+=("$(time_run "$2" "$3" "$4" "$5")"); done
  printf '%-44s %s\n' "$1" "$(printf '%s\n' "${times[@]}" | summary)"
}

echo "== real time, $runs runs each"
for game in demo fades instant; do
  case $game in
    demo) dir=$demo input=$root/examples/demo/play-through.txt ;;
    *) dir=$work/$game input=$work/advance.txt ;;
  esac
  measure "$game: frames drawn when seen" "$velquorin" "$dir" "$input" ""
  measure "$game: every frame drawn (--every-frame)" "$velquorin" "$dir" "$input" "--every-frame"
  [ -n "$older" ] && measure "$game: older binary" "$older" "$dir" "$input" ""
done

# The pictures and transcripts, compared.
shots() {  # input file, step ms, end ms, shots folder, output
  cp "$1" "$5"
  for t in $(seq 0 "$2" "$3"); do echo "$t shot $4/$(printf '%07d' "$t").png"; done >> "$5"
}
play_with_shots() {  # name, binary, game, input, step, end, option
  mkdir -p "$work/$1"
  shots "$4" "$5" "$6" "$work/$1" "$work/$1.input"
  rm -rf "$work/play-$1" && cp -r "$3" "$work/play-$1"
  "$2" --headless $7 --input "$work/$1.input" --screenshot "$work/$1/final.png" "$work/play-$1" > "$work/$1.transcript" 2> /dev/null || true
}
compare() {  # name a, name b
  if cmp -s "$work/$1.transcript" "$work/$2.transcript" && diff -rq "$work/$1" "$work/$2" > /dev/null; then
    echo "same: $1 and $2 ($(ls "$work/$1" | wc -l) screenshots, transcripts byte for byte)"
  else
    echo "DIFFERENT: $1 and $2" && diff -rq "$work/$1" "$work/$2" | head -5
    return 1
  fi
}

echo "== pictures and transcripts"
status=0
# The demo's load list shows when its save was made (the real time, to the
# minute), so the plays compared run side by side and reach the save
# together.
play_with_shots demo_seen "$velquorin" "$demo" "$root/examples/demo/play-through.txt" 100 106500 "" &
play_with_shots demo_every "$velquorin" "$demo" "$root/examples/demo/play-through.txt" 100 106500 "--every-frame" &
[ -n "$older" ] && play_with_shots demo_older "$older" "$demo" "$root/examples/demo/play-through.txt" 100 106500 "" &
play_with_shots fades_seen "$velquorin" "$work/fades" "$work/advance.txt" 7 16000 "" &
play_with_shots fades_every "$velquorin" "$work/fades" "$work/advance.txt" 7 16000 "--every-frame" &
[ -n "$older" ] && play_with_shots fades_older "$older" "$work/fades" "$work/advance.txt" 7 16000 "" &
wait
compare demo_seen demo_every || status=1
compare fades_seen fades_every || status=1
if [ -n "$older" ]; then
  compare demo_seen demo_older || status=1
  compare fades_seen fades_older || status=1
fi
exit $status
