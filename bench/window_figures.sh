#!/usr/bin/env bash
# The four figures of the real window, measured from outside under Xvfb by
# bench/window_probe (X damage to see frames, pixels read back from the X
# server, processor time from /proc):
#   1. a 1 s cross-fade black -> white: processor time per wall second,
#      distinct frames shown, length against the nominal 1000 ms;
#   2. idle at a click wait with the animated default wait cursor
#      (cursor0.bmp, three cells), in percent of one core, beside what a
#      bare X client pays for the same frames here (the floor: a wake and
#      one put a cell);
#   3. launch to the first text on screen, and the same with a script of
#      5 MiB (5000 labels of Japanese text lines and commands after the
#      first page, in Shift-JIS): what a large script adds; beside them the
#      floor, a bare GTK window of the game's shape (bench/launch_floor);
#   4. click to the next line's first changed frame;
#   5. resident memory at the click wait with text on screen, a game with
#      no sound and the demo (VELQ_DEMO: its folder, by default BUILD_DIR/demo,
#      measured 6 s after its window shows, at its first click wait while
#      its tune plays);
#   6. launch to the first text of a game that plays a sound before it,
#      and the time from a click to the first sound heard after it, with a
#      sound command near and far from the start (SDL's disk driver stands
#      in for a sound card and records what the device is given).
# Each is run RUNS times (default 7), each run in a fresh X server; the
# median and the spread (lowest..highest) are printed.
#
# Usage: bench/window_figures.sh BUILD_DIR [RUNS]
#   VELQ_BENCH_ONLY="idle launch" measures only the figures named
#   (fade idle launch click memory sound).
#   BUILD_DIR holds velquorin and bench/window_probe (a Release build for
#   figures worth quoting). With VELQ_BENCH_WM=openbox each X server also
#   runs that window manager, as a player's desktop would.
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-7}
velquorin=$build/velquorin probe=$build/bench/window_probe launch_floor=$build/bench/launch_floor
for f in "$velquorin" "$probe"; do [ -x "$f" ] || { echo "not built: $f" >&2; exit 2; }; done
# Each run gets an X server of its own on a free display.
with_xvfb="$(cd "$(dirname "$0")/.." && pwd)/scripts/with-xvfb.sh"
command -v Xvfb > /dev/null || { echo "Xvfb is needed" >&2; exit 2; }
command -v convert > /dev/null || { echo "ImageMagick's convert is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" NO_AT_BRIDGE=1 GTK_A11Y=none
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Games: scripts in UTF-8 converted to Shift-JIS.
game() {  # folder, script
  mkdir -p "$work/$1"
  printf '%s\n' "$2" | iconv -f UTF-8 -t CP932 > "$work/$1/0.txt"
}
game fade $'*define\ngame\n*start\nbg black,1\nwait 1000\nbg white,10,1000\nwait 500\nend'
game text $'*define\ngame\n*start\nあいうえお@\nかきくけこ@\nさしすせそ@\nたちつてと@\nなにぬねの@\nはひふへほ@\nまみむめも@\nやゆよ@\nらりるれろ@\nわをん@\nend'
# The same game with 4998 labels more (5000 in all, the most a script may
# have), each with ordinary lines, after its end: about
# 5 MiB in Shift-JIS.
mkdir -p "$work/big"
cp "$work/text/0.txt" "$work/big/0.txt"
awk 'BEGIN {
  body = "彼女は窓の外を見て、「明日も晴れるといいね」と言った。@\r\nmov %1, 12345 : add %2, %1 ; 変数の計算\r\n"
  for (i = 0; i < 4998; ++i) {
    printf "*label%d\r\n", i
    for (j = 0; j < 10; ++j) printf "%s", body
  }
}' | iconv -f UTF-8 -t CP932 >> "$work/big/0.txt"
# The same game without cursor files: its waits show no cursor, so the only
# change after a click is the next line.
cp -r "$work/text" "$work/plain"
# The default wait cursors: three 16x16 cells in a strip, animated.
for n in 0 1; do
  convert -size 16x16 xc:red xc:lime xc:blue +append -type truecolor BMP3:"$work/text/cursor$n.bmp"
done
cp "$work"/text/cursor*.bmp "$work/big/"

# Sound: a tone before the first text, a tone after the first click, and
# the same with 320 KiB of script between the click wait and the tone:
# beyond every look ahead for sound commands, so the device opens only at
# the tone (what a sound the script hides costs).
ffmpeg -loglevel quiet -f lavfi -i "sine=frequency=440:duration=0.5" -ac 2 -ar 44100 "$work/tone.wav"
game soundfirst $'*define\ngame\n*start\nwave "tone.wav"\nあいうえお@\nend'
game soundnear $'*define\ngame\n*start\nあいうえお@\nwave "tone.wav"\nwait 1000\nend'
padding=$(for _ in $(seq 5120); do printf ';%063d\n' 0; done)
game soundfar $'*define\ngame\n*start\nあいうえお@\n'"$padding"$'\nwave "tone.wav"\nwait 1000\nend'
for g in soundfirst soundnear soundfar; do cp "$work/tone.wav" "$work/$g/"; done
demo=${VELQ_DEMO:-$build/demo}

# The X server's session: the probe, after the window manager if asked for.
cat > "$work/session.sh" << 'EOF'
#!/usr/bin/env bash
if [ -n "${VELQ_BENCH_WM:-}" ]; then
  XDG_CONFIG_HOME="$WORK/wmconfig" "$VELQ_BENCH_WM" --sm-disable > /dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
"$@"
status=$?
[ -n "${wm:-}" ] && kill "$wm"
exit $status
EOF
chmod +x "$work/session.sh"
export WORK=$work

# One run of the probe in its own X server, in the game's folder.
probe() {  # game, probe arguments...
  local g=$1
  shift
  (cd "$work/$g" && "$with_xvfb" 1024x768x24 "$work/session.sh" "$probe" "$@" "${program:-$velquorin}" 2> /dev/null)
}

# Median and spread of the values on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (!NR) { print "no values"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %s  spread %s..%s  (%d runs)\n", m, v[1], v[NR], NR }'
}

figure() {  # label, key, game, probe arguments...
  local label=$1 key=$2 g=$3
  shift 3
  local out="$work/$key.values"
  : > "$out"
  for _ in $(seq "$runs"); do probe "$g" "$@" | awk -v k="$key" '$1 == k { print $2 }' >> "$out" || true; done
  printf '%-44s %s\n' "$label" "$(summary < "$out")"
}

fade_figures() {
  local all="$work/fade.out"
  : > "$all"
  for _ in $(seq "$runs"); do probe fade fade 1000 >> "$all" || true; done
  for key in fade_cpu_per_wall_s fade_frames fade_ms; do
    printf '%-44s %s\n' "cross-fade: $key" "$(awk -v k="$key" '$1 == k { print $2 }' "$all" | summary)"
  done
}

# Idle at the click wait, and the cursor steps seen meanwhile (5 s of 161 ms
# cells: about 31).
idle_figures() {
  local all="$work/idle.out"
  : > "$all"
  for _ in $(seq "$runs"); do probe text idle 5 >> "$all" || true; done
  printf '%-44s %s\n' "idle at a click wait: % of one core" "$(awk '$1 == "idle_core_pct" { print $2 }' "$all" | summary)"
  printf '%-44s %s\n' "idle: cursor steps seen in 5 s" "$(awk '$1 == "idle_cursor_steps" { print $2 }' "$all" | summary)"
}

# Resident memory at the first click wait, and (printed once, from the last
# run) what is resident, mapping by mapping.
memory_figures() {  # label, game folder
  local label=$1 dir=$2 all="$work/memory.out"
  : > "$all"
  for _ in $(seq "$runs"); do
    (cd "$dir" && "$with_xvfb" 1024x768x24 "$work/session.sh" "$probe" memory "$velquorin" 2> /dev/null) > "$work/memory.run" || true
    cat "$work/memory.run" >> "$all"
  done
  printf '%-44s %s\n' "$label: resident KiB" "$(awk '$1 == "rss_kib" { print $2 }' "$all" | summary)"
  printf '%-44s %s\n' "$label: anonymous KiB" "$(awk '$1 == "anonymous_kib" { print $2 }' "$all" | summary)"
  printf '%-44s %s\n' "$label: shared libraries mapped" "$(awk '$1 == "libraries_mapped" { print $2 }' "$all" | summary)"
  # Dirty pages are the program's own (the X server's shared picture is
  # the shared dirty part); clean ones are of files: code, fonts.
  local kind
  for kind in private_dirty shared_dirty private_clean shared_clean; do
    printf '%-44s %s\n' "$label: ${kind/_/ } KiB" "$(awk -v k="${kind}_kib" '$1 == k { print $2 }' "$all" | summary)"
  done
  if [ -n "${VELQ_BENCH_MAPPINGS:-}" ]; then
    awk '$1 == "rss_of" { $1 = ""; print "   " $0 }' "$work/memory.run" | head -"$VELQ_BENCH_MAPPINGS"
  fi
}

# Each run records to a file of its own through SDL's disk driver.
sound_figure() {  # label, key, game, probe arguments...
  local label=$1 key=$2 g=$3
  shift 3
  local out="$work/$key.values"
  : > "$out"
  for i in $(seq "$runs"); do
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$key.$i.raw" probe "$g" "${@//@RAW@/$work/$key.$i.raw}" |
      awk -v k="$key" '$1 == k { print $2 }' >> "$out" || true
    rm -f "$work/$key.$i.raw"
  done
  printf '%-44s %s\n' "$label" "$(summary < "$out")"
}

echo "velquorin: $velquorin${VELQ_BENCH_WM:+ (window manager: $VELQ_BENCH_WM)}"
only=" ${VELQ_BENCH_ONLY:-fade idle launch click memory sound} "
[[ $only == *" fade "* ]] && fade_figures
[[ $only == *" idle "* ]] && idle_figures
[[ $only == *" idle "* ]] && figure "idle floor, bare X client: % of one core" floor_core_pct text floor 5 160
[[ $only == *" launch "* ]] && figure "launch to the first text: ms" launch_ms text launch
[[ $only == *" launch "* ]] && figure "the same, script of 5 MiB: ms" launch_ms big launch
[[ $only == *" launch "* ]] && [ -x "$launch_floor" ] &&
  program=$launch_floor figure "launch floor, bare GTK window: ms" launch_ms text launch
[[ $only == *" click "* ]] && figure "click to the next changed frame: ms" click_median_ms plain click 7
if [[ $only == *" memory "* ]]; then
  memory_figures "no sound, click wait" "$work/text"
  if [ -f "$demo/0.txt" ]; then
    VELQ_PROBE_AT_MS=6000 memory_figures "the demo, first click wait" "$demo"
  else
    echo "the demo: no game at $demo (VELQ_DEMO)"
  fi
fi
if [[ $only == *" sound "* ]]; then
  sound_figure "launch to the first text, sound first: ms" launch_ms soundfirst launch
  sound_figure "click to the first sound, sound near: ms" first_sound_ms soundnear sound @RAW@
  sound_figure "click to the first sound, sound far: ms" first_sound_ms soundfar sound @RAW@
fi
exit 0
