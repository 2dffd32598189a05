#!/usr/bin/env bash
# Idle cost of a timed wait in the real window: a tiny game whose script is
# `wait 10000` then `end` runs under Xvfb. The processor time the
# process uses while it waits is read from /proc (the schedstat of every
# thread, in nanoseconds; utime + stime of /proc/PID/stat where that is
# missing), and /usr/bin/time gives the whole run's processor time and peak
# resident memory. A game that waits 0 ms measures what start-up and exit
# cost alone, so the difference is what the ten seconds of waiting cost.
#
# Usage: bench/idle_wait.sh path/to/velquorin [wait_ms]
# Builds nothing; point it at a Release build for figures worth quoting.
set -euo pipefail

velquorin=${1:?usage: $0 path/to/velquorin [wait_ms]}
wait_ms=${2:-10000}
[ -x "$velquorin" ] || { echo "not an executable: $velquorin" >&2; exit 2; }
# Each run gets an X server of its own on a free display.
with_xvfb="$(cd "$(dirname "$0")/.." && pwd)/scripts/with-xvfb.sh"
command -v Xvfb > /dev/null || { echo "Xvfb is needed" >&2; exit 2; }
velquorin=$(cd "$(dirname "$velquorin")" && pwd)/$(basename "$velquorin")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private runtime folder: the single-instance lock lives there.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

make_game() {  # folder, milliseconds
  mkdir -p "$1"
  printf '*define\ngame\n*start\nwait %d\nend\n' "$2" > "$1/0.txt"
}
make_game "$work/idle" "$wait_ms"
make_game "$work/none" 0

# Runs one game inside the X server and prints
#   wall_ms cpu_ms_total cpu_us_during_wait sampled_ms peak_rss_kb exit_status
# The sample during the wait is taken between 1 s after start and 1 s
# before the wait ends (when the wait is long enough for it).
cat > "$work/measure.sh" << 'EOF'
#!/usr/bin/env bash
set -uo pipefail
velquorin=$1 game=$2 wait_ms=$3
tick=$(getconf CLK_TCK)
cpu_ticks() {  # utime + stime of a live process, fields 14 and 15
  local stat
  stat=$(cat "/proc/$1/stat" 2> /dev/null) || { echo -1; return; }
  stat=${stat##*) }  # drop "pid (comm) ", whose name may hold blanks
  set -- $stat
  echo $(( ${12} + ${13} ))
}
# Nanoseconds on a processor, summed over every thread of the process: the
# clock-tick counts above are too coarse for a wait that should cost next
# to nothing.
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ t += $1 } END { printf "%d", NR ? t : -1 }'
}
totals=$(mktemp)
start_ns=$(date +%s%N)
# /usr/bin/time gives the exact totals once the game has ended; the game
# itself is its child, sampled while it waits.
/usr/bin/time -o "$totals" -f '%U %S %M' "$velquorin" "$game" 2> /dev/null &
timer=$!
pid=
for _ in $(seq 100); do
  pid=$(cat "/proc/$timer/task/$timer/children" 2> /dev/null | awk '{ print $1 }')
  [ -n "$pid" ] && break
  sleep 0.01
done
during=-1
if [ "$wait_ms" -ge 3000 ]; then
  sleep 1
  first=$(cpu_ns "$pid") first_ticks=$(cpu_ticks "$pid")
  first_ns=$(date +%s%N)
  sleep "$(awk -v ms="$wait_ms" 'BEGIN { printf "%.3f", (ms - 2000) / 1000 }')"
  last=$(cpu_ns "$pid") last_ticks=$(cpu_ticks "$pid")
  last_ns=$(date +%s%N)
  window_ms=$(( (last_ns - first_ns) / 1000000 ))
  if [ "$first" -ge 0 ] && [ "$last" -ge 0 ]; then
    during=$(( (last - first) / 1000 ))  # microseconds
  elif [ "$first_ticks" -ge 0 ] && [ "$last_ticks" -ge 0 ]; then
    during=$(( (last_ticks - first_ticks) * 1000000 / tick ))
  fi
fi
wait "$timer"
status=$?
end_ns=$(date +%s%N)
read -r user_s sys_s peak < "$totals"
rm -f "$totals"
total=$(awk -v u="$user_s" -v s="$sys_s" 'BEGIN { printf "%d", (u + s) * 1000 }')
echo "$(( (end_ns - start_ns) / 1000000 )) $total $during ${window_ms:-0} $peak $status"
EOF
chmod +x "$work/measure.sh"

run() { "$with_xvfb" 1024x768x24 "$work/measure.sh" "$velquorin" "$1" "$2"; }

read -r idle_wall idle_total idle_during idle_window idle_peak idle_status < <(run "$work/idle" "$wait_ms")
read -r none_wall none_total _ _ none_peak none_status < <(run "$work/none" 0)

echo "velquorin: $velquorin"
echo "game: wait $wait_ms, then end (exit status $idle_status; the 0 ms game: $none_status)"
echo "wall time:            ${idle_wall} ms (the 0 ms game: ${none_wall} ms)"
echo "CPU time, whole run:  ${idle_total} ms (the 0 ms game: ${none_total} ms; difference $((idle_total - none_total)) ms)"
if [ "$idle_during" -ge 0 ]; then
  awk -v c="$idle_during" -v w="$idle_window" 'BEGIN {
    printf "CPU time in the wait: %.2f ms over %d ms sampled (%.3f%% of one core)\n", c / 1000, w, (w > 0 ? c / w / 10 : 0)
  }'
fi
echo "peak resident memory: ${idle_peak} kB (the 0 ms game: ${none_peak} kB)"
