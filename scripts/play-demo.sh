#!/usr/bin/env bash
# Builds Velquorin (with velq_scramble and the demo game) and plays the demo
# game in a window. Says each step on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "play-demo: $*" >&2; }
say "checking the packages building and playing need"
./scripts/install-deps.sh run
say "configuring the release build in build/release"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQ_TESTS=OFF -DVELQ_BENCH=OFF >/dev/null
say "building velquorin, velq_scramble and the demo game"
cmake --build build/release --target velquorin velq_scramble
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. To play the demo through without a window:" >&2
  echo "  build/release/velquorin --headless --input examples/demo/play-through.txt build/release/demo" >&2
  exit 1
fi
# The build puts the demo game (script, pictures, music and movie) together
# in build/release/demo, leaving the source tree untouched.
say "playing build/release/demo"
exec build/release/velquorin build/release/demo
