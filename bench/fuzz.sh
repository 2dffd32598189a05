#!/usr/bin/env bash
# Long fuzzing runs: every fuzz target (or the ones named) for SECONDS
# each, at most JOBS at a time (default: 4), each in its own process.
# The corpus each run grows is kept in build/fuzz/corpus/<name>/ (the
# checked-in seeds in tests/fuzz/corpus/<name>/ are read, never written),
# so a second run goes on where the first stopped. Findings land in
# build/fuzz/findings/<name>/; at the end every target's execution count
# is printed, with executions per second of its own processor time (per
# core, so a machine others share does not halve it) and the command that
# replays each finding.
#
# Usage: bench/fuzz.sh [SECONDS] [JOBS] [TARGET...]   e.g. bench/fuzz.sh 900 4 script picture
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
jobs=${2:-4}
shift $(( $# > 2 ? 2 : $# ))
build=$(VELQ_JOBS=$jobs ./scripts/fuzz-build.sh)
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz/fuzz_*; do targets+=("$(basename "${t#"$build"/fuzz/fuzz_}")"); done
fi
run_one() {
  local name=$1
  mkdir -p "$build/corpus/$name" "$build/findings/$name"
  # A finding ends that target's run (the others go on); it is kept.
  local TIMEFORMAT='%U %S'
  { time "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name/" "$build/corpus/$name" "$root/tests/fuzz/corpus/$name" \
    > "$build/findings/$name.log" 2>&1 || true; } 2> "$build/findings/$name.cpu"
}
export -f run_one
export build root seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
found=0
for name in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/findings/$name.log" | grep -o '[0-9]*$' || echo "?")
  per_cpu=$(awk -v runs="$runs" '{ cpu = $1 + $2; if (cpu > 0 && runs ~ /^[0-9]+$/) printf "%.0f", runs / cpu; else printf "?" }' \
    "$build/findings/$name.cpu")
  echo "fuzz_$name: $runs executions in ${seconds}s ($per_cpu per second of processor time)," \
    "corpus $(find "$build/corpus/$name" -type f | wc -l) inputs"
  for f in "$build/findings/$name"/crash-* "$build/findings/$name"/leak-* "$build/findings/$name"/timeout-* \
    "$build/findings/$name"/oom-*; do
    [ -e "$f" ] || continue
    found=1
    echo "  finding: $f"
    echo "  replay:  LSAN_OPTIONS=$LSAN_OPTIONS $build/fuzz/fuzz_$name $f"
  done
done
[ "$found" -eq 0 ] && echo "no findings"
exit "$found"
