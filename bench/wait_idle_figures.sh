#!/usr/bin/env bash
# Idle at every kind of wait, in the real window under Xvfb with the game on
# screen: the processor time the program uses while it waits, in percent of
# one core, read by bench/window_probe (`idle_after`: the first text, the
# actions that reach the wait, one settling second, then SECONDS measured).
# Every game has the animated default wait cursors (three 16x16 cells), so
# a wait that shows the cursor pays for its steps, as a player's would.
#
#   click     a click wait after a line of text (`@`)
#   choice    `select` of two labels below a line of text
#   buttons   `btnwait` over two picture buttons
#   sysmenu   the right-click menu (`rmenu`), opened by a right click
#   savelist  the save list (`systemcall save`)
#   lookback  the lookback of the page before (`rlookback`, a right click)
#   input     the input dialog of `inputstr`
#   wait      a script `wait` of ten minutes
#   clickpad  the click wait with a game controller attached (the virtual
#             one of VELQ_TEST_PAD): what asking SDL for its input costs
#
# Each kind is run RUNS times (default 5), each run in a fresh X server; the
# median and the spread (lowest..highest) of the figure are printed, with
# the window's frames seen meanwhile (damage reports: what the wait drew).
# The kinds run side by side (VELQ_BENCH_JOBS at a time, default 4): the
# figure is the program's own processor time, which others' load barely
# moves.
#
# Usage: bench/wait_idle_figures.sh BUILD_DIR [RUNS] [SECONDS]
#   VELQ_BENCH_ONLY="choice input" measures only the kinds named.
#   VELQ_BENCH_SHOTS=DIR keeps a picture of the screen at the end of each
#   kind's last run (DIR/KIND.png), to see that the wait was reached.
#   BUILD_DIR holds velquorin and bench/window_probe (a Release build for
#   figures worth quoting).
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS] [SECONDS]}" && pwd)
runs=${2:-5}
seconds=${3:-20}
jobs=${VELQ_BENCH_JOBS:-4}
velquorin=$build/velquorin probe=$build/bench/window_probe
for f in "$velquorin" "$probe"; do [ -x "$f" ] || { echo "not built: $f" >&2; exit 2; }; done
with_xvfb="$(cd "$(dirname "$0")/.." && pwd)/scripts/with-xvfb.sh"
command -v Xvfb > /dev/null || { echo "Xvfb is needed" >&2; exit 2; }
command -v convert > /dev/null || { echo "ImageMagick's convert is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NO_AT_BRIDGE=1 GTK_A11Y=none

# Games: scripts in UTF-8 converted to Shift-JIS, each with the wait cursors.
game() {  # kind, define block lines, game lines
  mkdir -p "$work/$1"
  printf '*define\n%s\ngame\n*start\n%s\nend\n' "$2" "$3" | iconv -f UTF-8 -t CP932 > "$work/$1/0.txt"
  for n in 0 1; do
    convert -size 16x16 xc:red xc:lime xc:blue +append -type truecolor BMP3:"$work/$1/cursor$n.bmp"
  done
}
game click '' $'あいうえお@\nかきくけこ@'
game choice '' $'あいうえお\nselect "はい",*a,"いいえ",*a\n*a'
game buttons '' $'あいうえお\nbtndef "lit.bmp"\nbtn 1,100,300,120,40,0,0\nbtn 2,300,300,120,40,0,40\n*ask\nbtnwait %0\nif %0 <= 0 goto *ask'
convert -size 120x80 xc:yellow -type truecolor BMP3:"$work/buttons/lit.bmp"
game sysmenu 'rmenu "セーブ",save,"ロード",load,"回想",lookback,"リセット",reset' $'あいうえお@'
game savelist '' $'あいうえお@\nsystemcall save'
game lookback 'rlookback' $'あいうえお\\\nかきくけこ@'
game input '' $'あいうえお@\ninputstr $0,"名前は？",10,0'
game wait '' $'あいうえお\nwait 600000'
cp -r "$work/click" "$work/clickpad"
mkfifo "$work/pad"

# How each kind's wait is reached once the first text is on screen.
declare -A actions=(
  [click]=- [choice]=- [buttons]=- [sysmenu]=right [savelist]=click
  [lookback]=click,right [input]=click [wait]=- [clickpad]=-
)

one_kind() {  # kind: every run's probe output in $work/KIND.out
  local kind=$1
  : > "$work/$kind.out"
  # A runtime folder of its own: the single-instance lock lives there.
  export XDG_RUNTIME_DIR="$work/runtime-$kind"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  [ "$kind" = clickpad ] && export VELQ_TEST_PAD="$work/pad"
  [ -z "${VELQ_BENCH_SHOTS:-}" ] || export VELQ_PROBE_SHOT="$work/$kind.ppm"
  for _ in $(seq "$runs"); do
    (cd "$work/$kind" && "$with_xvfb" 1024x768x24 "$probe" idle_after "${actions[$kind]}" "$seconds" "$velquorin" \
      2> /dev/null) >> "$work/$kind.out" || true
  done
}

# Median and spread of the values on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (!NR) { print "no values"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %s  spread %s..%s  (%d runs)", m, v[1], v[NR], NR }'
}

kinds=(click choice buttons sysmenu savelist lookback input wait clickpad)
only=" ${VELQ_BENCH_ONLY:-${kinds[*]}} "
echo "velquorin: $velquorin ($runs runs of $seconds s a kind)"
running=0
for kind in "${kinds[@]}"; do
  [[ $only == *" $kind "* ]] || continue
  one_kind "$kind" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
if [ -n "${VELQ_BENCH_SHOTS:-}" ]; then
  mkdir -p "$VELQ_BENCH_SHOTS"
  for kind in "${kinds[@]}"; do
    [ -f "$work/$kind.ppm" ] && convert "$work/$kind.ppm" -crop 700x560+0+0 "$VELQ_BENCH_SHOTS/$kind.png"
  done
fi
for kind in "${kinds[@]}"; do
  [[ $only == *" $kind "* ]] || continue
  printf '%-9s %% of one core: %s; frames in %s s: %s\n' "$kind" \
    "$(awk '$1 == "idle_core_pct" { print $2 }' "$work/$kind.out" | summary)" "$seconds" \
    "$(awk '$1 == "idle_frames" { print $2 }' "$work/$kind.out" | summary)"
done
