#!/usr/bin/env bash
# What a MIDI piece costs in the real window under Xvfb, with the demo's
# tune (theme.mid, looping) and the installed SoundFont:
#   1. processor time at a click wait while the tune plays, in percent of
#      one core (bench/window_probe idle: after the first text and one
#      settling second, over 5 s);
#   2. resident memory at that wait, and what the tune adds to it: the same
#      game without the `play` line is measured alike.
# Each figure is taken RUNS times (default 7), each run in a fresh X server;
# the median and the spread (lowest..highest) are printed.
#
# The container has no sound card: SDL's dummy driver stands in for one
# (its thread pulls a buffer each period, as a real device's does). With
# VELQ_BENCH_AUDIO=none no device opens at all and the mixer follows the
# wall clock on the engine's thread instead.
#
# Usage: bench/midi_window_figures.sh BUILD_DIR [RUNS]
#   BUILD_DIR holds velquorin, bench/window_probe and demo/theme.mid (a
#   Release build for figures worth quoting).
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-7}
velquorin=$build/velquorin probe=$build/bench/window_probe tune=$build/demo/theme.mid
for f in "$velquorin" "$probe" "$tune"; do [ -e "$f" ] || { echo "not built: $f" >&2; exit 2; }; done
with_xvfb="$(cd "$(dirname "$0")/.." && pwd)/scripts/with-xvfb.sh"
command -v Xvfb > /dev/null || { echo "Xvfb is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" NO_AT_BRIDGE=1 GTK_A11Y=none
mkdir -m 700 "$XDG_RUNTIME_DIR"
case ${VELQ_BENCH_AUDIO:-dummy} in
  none) export SDL_AUDIODRIVER=velquorin-bench-no-such-driver ;;
  *) export SDL_AUDIODRIVER=dummy ;;
esac

game() {  # folder, script (UTF-8, converted to Shift-JIS)
  mkdir -p "$work/$1"
  printf '%s\n' "$2" | iconv -f UTF-8 -t CP932 > "$work/$1/0.txt"
}
lines=$'あいうえお@\nかきくけこ@\nさしすせそ@\nend'
game midi $'*define\ngame\n*start\nplay "theme.mid"\n'"$lines"
game quiet $'*define\ngame\n*start\n'"$lines"
cp "$tune" "$work/midi/theme.mid"

# The program the probe starts: it notes its own resident memory 4 s in
# (after the probe's settling second, while it measures), then becomes
# velquorin, so the probe's processor time is velquorin's alone.
cat > "$work/run.sh" << 'EOF'
#!/usr/bin/env bash
(sleep 4; awk '$1 == "VmRSS:" { print "rss_kib", $2 }' "/proc/$$/status" >> "$RSS_OUT") &
exec "$@"
EOF
chmod +x "$work/run.sh"

summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (!NR) { print "no values"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %s  spread %s..%s  (%d runs)\n", m, v[1], v[NR], NR }'
}

measure() {  # game
  local g=$1
  : > "$work/$g.out"
  for _ in $(seq "$runs"); do
    (cd "$work/$g" && RSS_OUT="$work/$g.out" "$with_xvfb" 1024x768x24 "$probe" idle 5 "$work/run.sh" "$velquorin" \
      2> /dev/null >> "$work/$g.out") || true
  done
}
measure midi
measure quiet

echo "velquorin: $velquorin (audio: ${VELQ_BENCH_AUDIO:-dummy})"
printf '%-48s %s\n' "click wait, tune playing: % of one core" "$(awk '$1 == "idle_core_pct" { print $2 }' "$work/midi.out" | summary)"
printf '%-48s %s\n' "resident, tune playing: KiB" "$(awk '$1 == "rss_kib" { print $2 }' "$work/midi.out" | summary)"
printf '%-48s %s\n' "resident, no sound: KiB" "$(awk '$1 == "rss_kib" { print $2 }' "$work/quiet.out" | summary)"
# Run by run: the n-th run of each game paired in order.
paste <(awk '$1 == "rss_kib" { print $2 }' "$work/midi.out") <(awk '$1 == "rss_kib" { print $2 }' "$work/quiet.out") |
  awk 'NF == 2 { print $1 - $2 }' > "$work/added"
printf '%-48s %s\n' "resident added by the tune: KiB" "$(summary < "$work/added")"
exit 0
