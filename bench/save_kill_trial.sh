#!/usr/bin/env bash
# Kills a program that saves slot 1 in a loop (SIGKILL, at a random moment
# while it saves) N times, and after each kill checks that the slot is
# byte for byte one of the two files the saver writes in turn: the one
# before the save the kill interrupted, or the one that save wrote.
# Usage: bench/save_kill_trial.sh BUILD_DIR [N]   (BUILD_DIR holds bench/save_loop)
set -euo pipefail
saver="$(realpath "$1")/bench/save_loop"
count=${2:-1000}
[ -x "$saver" ] || { echo "no $saver (build the benchmarks first)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game="$work/game"
mkdir "$game" "$work/ref"
printf '*define\ngame\n*start\nend\n' > "$game/0.txt"
(cd "$game" && "$saver" --reference "$work/ref")
cp "$work/ref/a.dat" "$game/save1.dat"

old=0 new=0 bad=0 leftovers=0
for i in $(seq "$count"); do
  rm -f "$game/ready"
  (cd "$game" && exec "$saver") &
  pid=$!
  while [ ! -e "$game/ready" ]; do sleep 0.001; done
  # 0 to 30 ms of saving (each save takes about a millisecond).
  sleep "0.0$(printf '%02d' $((RANDOM % 30)))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  if cmp -s "$game/save1.dat" "$work/ref/a.dat"; then
    old=$((old + 1))
  elif cmp -s "$game/save1.dat" "$work/ref/b.dat"; then
    new=$((new + 1))
  else
    bad=$((bad + 1))
    cp "$game/save1.dat" "$work/bad-$i.dat"
  fi
  # A kill between writing the temporary file and renaming it leaves that
  # file behind; it is never taken for the slot.
  for temp in "$game"/save1.dat.??????; do
    [ -e "$temp" ] && { leftovers=$((leftovers + 1)); rm -f "$temp"; }
  done
done
echo "$count kills: the slot held state A $old times, state B $new times, anything else $bad times;" \
  "$leftovers temporary files left by a kill"
[ "$bad" -eq 0 ]
