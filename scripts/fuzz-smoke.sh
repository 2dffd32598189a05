#!/usr/bin/env bash
# Runs every fuzz target over its checked-in seed corpus plus a short fixed
# number of mutated inputs: a crash, a sanitizer report or a leak in any
# reader of outside input fails the test command. Seconds in all. New
# inputs go to a scratch folder; the checked-in corpus is never written.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
status=0
build=$(./scripts/fuzz-build.sh) || status=$?
[ "$status" -eq 77 ] && exit 0
[ "$status" -ne 0 ] && exit "$status"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
for target in "$build"/fuzz/fuzz_*; do
  name=$(basename "$target")
  name=${name#fuzz_}
  corpus="$root/tests/fuzz/corpus/$name"
  [ -d "$corpus" ] || { echo "fuzz: $name has no seed corpus in tests/fuzz/corpus/$name" >&2; failed+=("$name"); continue; }
  seeds=$(find "$corpus" -type f | wc -l)
  mkdir -p "$scratch/$name"
  # Every seed once, then 200 mutations of them.
  if ! "$target" -runs=$((seeds + 200)) -seed=1 -timeout=30 -artifact_prefix="$scratch/$name/" \
    "$scratch/$name" "$corpus" > "$scratch/$name.log" 2>&1; then
    echo "fuzz: $name failed; its log:" >&2
    tail -n 40 "$scratch/$name.log" >&2
    for found in "$scratch/$name"/crash-* "$scratch/$name"/leak-* "$scratch/$name"/timeout-*; do
      [ -e "$found" ] && echo "fuzz: input that fails: $(od -An -c "$found" | head -c 400)" >&2
    done
    failed+=("$name")
  else
    echo "fuzz: $name ok ($(grep -o 'DONE.*cov: [0-9]*' "$scratch/$name.log" | grep -o 'cov: [0-9]*'))"
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failing targets: ${failed[*]}" >&2; exit 1; }
